// The stage screen's values and tables by name, for the simulator and the tests.
#include "engine/stage_screen.h"

#include <string>

#include "platform/state_visitor.h"

namespace bellfire::engine {

// Values by name

void StageScreen::VisitState(StateVisitor& v) {
  v.Int("GroupMax", GroupMax);
  v.Int("MemberMax", MemberMax);
  v.IntArray("ScoreByKind", ScoreByKind, kKindSlots);
  v.Text("StageMusicFile", StageMusicFile);
  v.Text("BossMusicFile", BossMusicFile);
  v.Int("BossMusicStarted", BossMusicStarted);
  // MusicReply is a fixed character buffer, so the visitor works on a string copy that ends at the
  // first zero character. A visitor may change the text; the comparison below detects that, and an
  // unchanged reply leaves the buffer untouched.
  std::string reply(MusicReply.text);
  v.Text("MusicReply", reply);
  if (reply != MusicReply.text) {
    // Shorter text is padded with spaces and longer text is cut, so indices 0 to 254 are filled
    // and the closing zero goes to 255. A reply of "OK" is stored as those two letters and 253
    // spaces.
    reply.resize(255, ' ');
    for (int i = 0; i < 255; i++) MusicReply.text[i] = reply[static_cast<std::size_t>(i)];
    MusicReply.text[255] = 0;
  }
  v.Int("StageClock", StageClock);
  v.Int("ParallaxShift", ParallaxShift);
  v.Int("PlayerHit", PlayerHit);
  v.Int("Invulnerability", Invulnerability);
  v.Int("DeathStep", DeathStep);
  v.Int("DeathStepFrames", DeathStepFrames);
  v.Int("GameOver", GameOver);
  v.Int("GameOverCountdown", GameOverCountdown);
  v.Int("BellRequest", BellRequest);
  v.Real("BellSpawnX", BellSpawnX);
  v.Real("BellSpawnY", BellSpawnY);
  v.Int("BellPlaced", BellPlaced);
  v.Int("MissileTaken", MissileTaken);
  v.Int("LastLaserType", LastLaserType);
  v.Int("LandmarkTries", LandmarkTries);
  v.Int("LandmarkBand", LandmarkBand);
  // The input values live in Input but are named here on the same level as the screen's own.
  v.Int("MoveX", Input.MoveX);
  v.Int("MoveY", Input.MoveY);
  v.Int("ActionKey", Input.ActionKey);

  v.BeginTable("enemies", kGroups, kMembers);
  // Runs over the full array sizes, not GroupMax and MemberMax, so free slots and slots beyond a
  // stage's own limits are visited too.
  for (int g = 0; g < kGroups; g++) {
    for (int m = 0; m < kMembers; m++) {
      EnemySlot& e = Enemy[g][m];
      v.BeginRecord(g, m);
      v.Int("EnemyState", e.EnemyState);
      v.Int("EnemyKind", e.EnemyKind);
      v.Real("EnemyX", e.EnemyX);
      v.Real("EnemyY", e.EnemyY);
      v.Int("EnemyFrame", e.EnemyFrame);
      v.Int("EnemyHP", e.EnemyHP);
      v.Real("EnemyTimer", e.EnemyTimer);
      v.Real("EnemyParamA", e.EnemyParamA);
      // The one whole-number parameter among A to F; the call has to match the field's type.
      v.Int("EnemyParamB", e.EnemyParamB);
      v.Real("EnemyParamC", e.EnemyParamC);
      v.Real("EnemyParamD", e.EnemyParamD);
      v.Real("EnemyParamE", e.EnemyParamE);
      v.Real("EnemyParamF", e.EnemyParamF);
      v.Int("EnemyFireCount", e.EnemyFireCount);
      // Visited as a real like its field, so a fraction such as 14.5 passes through whole.
      v.Real("BossDestroyed", e.BossDestroyed);
      v.Int("EnemyUsedInWave", e.EnemyUsedInWave);
      // Stages with boss lasers have 17 values in each enemy record, the others 16, so a reader
      // should find values by name and not by position.
      if (Data.bossLasers) v.Int("BossLaserTimer", e.BossLaserTimer);
      v.EndRecord();
    }
  }
  v.EndTable();

  // The -1 stands in place of a second index: this table and those after it have a single row
  // number.
  v.BeginTable("groups", kGroups, -1);
  for (int g = 0; g < kGroups; g++) {
    EnemyGroup& group = Group[g];
    v.BeginRecord(g, -1);
    v.Int("GroupTick", group.GroupTick);
    v.Int("GroupSpawnReady", group.GroupSpawnReady);
    v.Real("GroupX", group.GroupX);
    v.Real("GroupY", group.GroupY);
    v.Int("GroupSide", group.GroupSide);
    v.Int("GroupNextKind", group.GroupNextKind);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("bullets", kBullets, -1);
  // Inactive bullets are visited as well, so 21 records come out however many are in flight;
  // BulletActive tells them apart.
  for (int b = 0; b < kBullets; b++) {
    EnemyBullet& bullet = Bullet[b];
    v.BeginRecord(b, -1);
    v.Int("BulletActive", bullet.BulletActive);
    v.Real("BulletX", bullet.BulletX);
    v.Real("BulletY", bullet.BulletY);
    v.Real("BulletDX", bullet.BulletDX);
    v.Real("BulletDY", bullet.BulletDY);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("lasers", kLasers, -1);
  for (int l = 0; l < kLasers; l++) {
    EnemyLaser& laser = Laser[l];
    v.BeginRecord(l, -1);
    v.Int("LaserActive", laser.LaserActive);
    // Laser positions are whole numbers, unlike the real positions of bullets and enemies.
    v.Int("LaserX", laser.LaserX);
    v.Int("LaserY", laser.LaserY);
    v.Int("LaserDirection", laser.LaserDirection);
    v.Int("LaserWide", laser.LaserWide);
    v.Int("LaserTall", laser.LaserTall);
    v.EndRecord();
  }
  v.EndTable();

  v.BeginTable("landmarks", kLandmarks, -1);
  // Each record is closed before the next begins and the table after its last one, as in the
  // tables above; a new field belongs between BeginRecord and EndRecord.
  for (int i = 0; i < kLandmarks; i++) {
    Landmark& mark = Landmarks[i];
    v.BeginRecord(i, -1);
    v.Int("LandmarkX", mark.LandmarkX);
    v.Int("LandmarkY", mark.LandmarkY);
    v.Int("LandmarkHP", mark.LandmarkHP);
    v.Int("LandmarkState", mark.LandmarkState);
    v.Int("LandmarkTimer", mark.LandmarkTimer);
    v.EndRecord();
  }
  v.EndTable();
}

}  // namespace bellfire::engine
