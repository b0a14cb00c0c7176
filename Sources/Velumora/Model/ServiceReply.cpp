#include "Velumora/Model/ServiceReply.h"
