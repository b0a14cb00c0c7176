#include "Velumora/Model/Services/ServiceReply.h"
