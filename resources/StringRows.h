/* String rows of the module, one TESSARY_STRING(id, text) each. Included by the
   resource script (which makes the string table of it) and by the native
   build's stand-in for the string resources, so both read the same words.
   Keep ids ascending. */
TESSARY_STRING(21, "Tessary Workspace (*.tsw)|*.tsw||")
TESSARY_STRING(1000, "Tessary 4.1\nInteractive masking for 8 and 16 bit images.\nCopyright Quorvel.")
TESSARY_STRING(1005, "Tessary works on grayscale, RGB, CMYK and Lab images with 8 or 16 bits per channel. Please convert the image and try again.")
TESSARY_STRING(1010, "There is no selection or mask channel to make a work path from.")
TESSARY_STRING(1011, "There is no layer mask, layer transparency or channel that can receive the mask. Please target one and try again.")
TESSARY_STRING(1020, "Tessary Workspace.tsw")
TESSARY_STRING(1021, "Workspaces\\")
TESSARY_STRING(1031, "Tessary 4.0")
TESSARY_STRING(1039, "Preferences")
TESSARY_STRING(15002, "An unknown exception was caught.")
TESSARY_STRING(15003, "Tessary ran out of memory. Please close other programs and free some disk space, then try again.")
