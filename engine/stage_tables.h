// The stage screen's tables: the enemy table and its groups, the enemy bullets and lasers, the
// landmarks, with their sizes and the states and kinds a member takes.
#pragma once

namespace bellfire::engine {

// Enemy member states and the two special kinds.
enum : int { Free = 0, Alive = 1, Exploding = 2 };
enum : int { BossKind = 9, RemovedKind = -1 };
// The slots of a stage's own kinds, 0 .. kKindSlots - 1: each has a handler, a spawner, a score
// and four pictures 敵(k+1)-f.JPG.
constexpr int kKindSlots = 6;
// LaserDirection: the four laser types.
enum : int { LaserRight = 0, LaserLeft = 1, LaserDown = 2, LaserUp = 3 };

// One member of the enemy table.
struct EnemySlot {
  int EnemyState = 0;
  int EnemyKind = 0;
  double EnemyX = 0;
  double EnemyY = 0;
  int EnemyFrame = 0;
  int EnemyHP = 0;
  double EnemyTimer = 0;
  double EnemyParamA = 0;
  int EnemyParamB = 0;  // whole number: reals stored into it go to the nearest, halves to even
  double EnemyParamC = 0;
  double EnemyParamD = 0;
  double EnemyParamE = 0;
  double EnemyParamF = 0;
  int EnemyFireCount = 0;
  // 0/1 for the boss; a real because one stage's squad keeps its swing amplitude (14.5) in it.
  double BossDestroyed = 0;
  int EnemyUsedInWave = 0;
  int BossLaserTimer = 0;
};

struct EnemyGroup {
  int GroupTick = 0;
  int GroupSpawnReady = 0;
  double GroupX = 0;
  double GroupY = 0;
  int GroupSide = 0;
  int GroupNextKind = 0;
};

struct EnemyBullet {
  int BulletActive = 0;
  double BulletX = 0;
  double BulletY = 0;
  double BulletDX = 0;
  double BulletDY = 0;
};

struct EnemyLaser {
  int LaserActive = 0;
  int LaserX = 0;
  int LaserY = 0;
  int LaserDirection = 0;
  int LaserWide = 0;
  int LaserTall = 0;
};

struct Landmark {
  int LandmarkX = 0;
  int LandmarkY = 0;
  int LandmarkHP = 0;
  int LandmarkState = 0;
  int LandmarkTimer = 0;
};

// A real value stored into a whole-number variable: nearest, halves to the even neighbour.
int CInt(double value);

// The box most kinds leave by: outside x -30..630 or y -30..510.
bool OutsidePlayfield(const EnemySlot& e);

constexpr int kGroups = 2;   // GroupMax + 1
constexpr int kMembers = 4;  // MemberMax + 1
constexpr int kBullets = 21;
constexpr int kLasers = 4;
constexpr int kLandmarks = 5;

}  // namespace bellfire::engine
