#!/usr/bin/env bash
# Writes the release tarball OUT_DIR/bellfire-VERSION.tar.gz: the files git tracks, in the folder
# bellfire-VERSION/, VERSION from the top entry of debian/changelog. The tarball of a release is
# made from its commit (HEAD), and the same commit always gives the same bytes. With --worktree it
# holds the tracked files as they are in the working tree, changes not yet committed included
# (what the package test builds).
#   packaging/dist.sh [--worktree] OUT_DIR
set -euo pipefail
tree=HEAD
if [ "${1:-}" = --worktree ]; then
  tree=worktree
  shift
fi
[ $# = 1 ] || { echo "usage: $0 [--worktree] OUT_DIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
git rev-parse --is-inside-work-tree > /dev/null 2>&1 ||
  { echo "$0: $(pwd) is not a git checkout: a release tarball is made from one" >&2; exit 1; }
version=$(sed -n '1s/^bellfire (\([^)]*\)) .*/\1/p' debian/changelog)
[ -n "$version" ] || { echo "$0: no version at the top of debian/changelog" >&2; exit 1; }
if [ "$tree" = worktree ]; then
  # A commit of the working tree that touches neither it nor the index; none when nothing changed.
  # It needs a name to be made by, which a fresh machine may not have configured.
  tree=$(GIT_AUTHOR_NAME=dist.sh GIT_AUTHOR_EMAIL=dist@bellfire.invalid \
         GIT_COMMITTER_NAME=dist.sh GIT_COMMITTER_EMAIL=dist@bellfire.invalid git stash create)
  tree=${tree:-HEAD}
fi
tarball=$out/bellfire-$version.tar.gz
git archive --format=tar.gz --prefix="bellfire-$version/" -o "$tarball" "$tree"
echo "$tarball"
