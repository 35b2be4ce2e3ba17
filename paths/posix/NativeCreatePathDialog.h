// The native stand-in of the Make Work Path dialog: the function answers for
// the user (it may change the path settings as the dialog would); none is a
// Cancel.
#pragma once

#include <functional>

std::function<bool()>& NativeCreatePathDialog();
