// Linked with one layer of the game whole and the layers below it (CMakeLists.txt): that it
// links at all is the check. It is never run.
int main() { return 0; }
