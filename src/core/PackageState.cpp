#include "PackageState.h"

namespace kibu {

PackageState Package;

} // namespace kibu
