#ifndef CLIMATE_CODEC_H
#define CLIMATE_CODEC_H

#endif
