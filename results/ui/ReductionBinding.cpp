#include "ReductionBinding.h"

#include "MainWindowControls.h"

namespace tess {

void bindReduction(const MainWindowControls& controls) { (void)controls; }

}  // namespace tess
