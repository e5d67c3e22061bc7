#ifndef ACTYPES_H
#define ACTYPES_H

// Plain records that carry the vehicle state between the bridge and the
// controller; copied by value as whole records.

#include <stdint.h>

// Climate record; a field's number is the item number of a climate command.
typedef struct {
    int32_t acStatus;                   // 0
    int32_t autoStatus;                 // 1
    int32_t blowerLevelStatus;          // 2
    int32_t dualStatus;                 // 3
    int32_t airModeStatus;              // 4
    int32_t frontDefrostStatus;         // 5
    int32_t rearacStatus;               // 6
    int32_t rearDefrostStatus;          // 7
    int32_t recirculationStatus;        // 8
    int32_t driverTempStatus;           // 9
    int32_t passengerTempStatus;        // 10
    int32_t maxStatus;                  // 11
    int32_t ccuOffStatus;               // 12
    int32_t ionizerStatus;              // 13
    int32_t autoStatusPassenger;        // 14
    int32_t blowerLevelStatusPassenger; // 15
    int32_t airModeStatusPassenger;     // 16
    int32_t syncStatus;                 // 17
} ac_setInfo_t;

typedef struct {
    int32_t driverHeatStatus;
    int32_t passengerHeatStatus;
    int32_t driverVentStatus;
    int32_t passengerVentStatus;
} acseat_setInfo_t;

typedef struct {
    int32_t frontSystemStatus;
    int32_t flStatus;
    int32_t frStatus;
    int32_t flmStatus;
    int32_t frmStatus;
    uint8_t pdcCoding; // coding variant at the last successful PDC status read
} pdc_f_t;

typedef struct {
    int32_t rearSystemStatus;
    int32_t rlStatus;
    int32_t rlmStatus;
    int32_t rrStatus;
    int32_t rrmStatus;
} pdc_r_t;

static_assert(sizeof(ac_setInfo_t) == 18 * sizeof(int32_t),
              "climate record is 18 words on every target");
static_assert(sizeof(acseat_setInfo_t) == 4 * sizeof(int32_t),
              "seat record is 4 words on every target");
static_assert(sizeof(pdc_r_t) == 5 * sizeof(int32_t), "rear PDC record is 5 words on every target");

#if defined(__GNUC__)
#define AC_EXPORT __attribute__((visibility("default")))
#else
#define AC_EXPORT
#endif

#endif
