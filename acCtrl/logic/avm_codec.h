#ifndef AVM_CODEC_H
#define AVM_CODEC_H

#endif
