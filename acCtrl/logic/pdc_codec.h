#ifndef PDC_CODEC_H
#define PDC_CODEC_H

#endif
