/*
 * Provides the single shared toolbox state, starting from its declared defaults.
 */
#include "core/framework/ToolboxState.h"

TToolboxState ToolboxState;
