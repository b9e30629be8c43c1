// The stage screens Form2 ... Form8.
#include "stages/stages.h"

#include "stages/stage1.h"
#include "stages/stage2.h"
#include "stages/stage3.h"
#include "stages/stage4.h"
#include "stages/stage5.h"
#include "stages/stage6.h"
#include "stages/stage7.h"

namespace bellfire {

std::unique_ptr<Screen> MakeStageScreen(ScreenId id, Screens& screens) {
  switch (id) {
    case ScreenId::Form2: return stages::MakeForm2(screens);
    case ScreenId::Form3: return stages::MakeForm3(screens);
    case ScreenId::Form4: return stages::MakeForm4(screens);
    case ScreenId::Form5: return stages::MakeForm5(screens);
    case ScreenId::Form6: return stages::MakeForm6(screens);
    case ScreenId::Form7: return stages::MakeForm7(screens);
    case ScreenId::Form8: return stages::MakeForm8(screens);
    default: return nullptr;
  }
}

}  // namespace bellfire
