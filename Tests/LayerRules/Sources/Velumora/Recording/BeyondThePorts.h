// Breaks one rule: the recorder takes more of the model than its ports.
#include "Velumora/Model/Parts/Recording.h"
