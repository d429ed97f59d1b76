// The wrapping rows of the Guandan screens' chips and pills.
#pragma once

#include "presentation/kit/wrapping_layout.h"

namespace vantrel {

using GuandanFlowLayout = WrappingLayout;

} // namespace vantrel
