#include "avm_codec.h"
