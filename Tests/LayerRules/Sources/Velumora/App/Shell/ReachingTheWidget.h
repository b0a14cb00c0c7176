// Breaks one rule: the program takes a part of the desktop widget, which it meets only in the shared folder.
#include "VelumoraWidget/Link/CommandSender.h"
