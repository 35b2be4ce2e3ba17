// The document's path, made on first use in each run.
#pragma once

#include "core/framework/HostDoc.h"
#include "paths/Path.h"

TPath& DocumentPath(THostDoc& document);
