#ifndef APP_COMMON_H
#define APP_COMMON_H

/* Common vehicle-settings client: clamp power, BSW and PDC unit connections,
 * PDC state and A-box settings. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct app_common_client app_common_t;

/* Callback ids of app_common_register_callback. */
enum {
    APP_COMM_ID_CLAMP_POWER = 45,
    APP_COMM_ID_PDC_FRONT_CONN = 52,
    APP_COMM_ID_PDC_REAR_CONN = 53,
    APP_COMM_ID_H_PDC_FRONT_CONN = 54,
    APP_COMM_ID_H_PDC_REAR_CONN = 55
};

/* The service hands its states over as ints and may send values beyond the
 * named ones: the two bounds give each state enumeration the whole int range,
 * so that every such value is a valid value of the type in C++ as well. */
typedef enum {
    APP_COM_CLAMP_POWER_OFF = 0,
    APP_COM_CLAMP_POWER_ACC = 1,
    APP_COM_CLAMP_POWER_ON = 2,
    APP_COM_CLAMP_POWER_CRANK = 3,
    APP_COM_CLAMP_POWER_STS_MIN_ = INT32_MIN,
    APP_COM_CLAMP_POWER_STS_MAX_ = INT32_MAX
} app_com_clamp_power_sts_t;

typedef enum {
    APP_COM_CONN_STS_DISCONNECTED = 0,
    APP_COM_CONN_STS_CONNECTED = 1,
    APP_COM_CONN_STS_FAULT = 2,
    APP_COM_CONN_STS_MIN_ = INT32_MIN,
    APP_COM_CONN_STS_MAX_ = INT32_MAX
} app_com_conn_sts_t;

typedef app_com_conn_sts_t app_com_pdc_front_conn_sts_t;
typedef app_com_conn_sts_t app_com_pdc_rear_conn_sts_t;
typedef app_com_conn_sts_t app_com_h_pdc_front_conn_sts_t;
typedef app_com_conn_sts_t app_com_h_pdc_rear_conn_sts_t;
typedef app_com_conn_sts_t app_com_bsw_1_sts_t;
typedef enum {
    APP_COM_BSW_SYS_OFF = 0,
    APP_COM_BSW_SYS_ON = 1,
    APP_COM_BSW_SYS_STS_MIN_ = INT32_MIN,
    APP_COM_BSW_SYS_STS_MAX_ = INT32_MAX
} app_com_bsw_sys_sts_t;

/* Registration takes any of the callback types below; the service calls each
 * back with the state type of its id:
 *   void (*)(app_com_clamp_power_sts_t, void*)      id 45
 *   void (*)(app_com_pdc_front_conn_sts_t, void*)   id 52, and so on. */
typedef void (*app_common_callback_t)(void);

typedef struct {
    int32_t bsw_1_conn;
    int32_t front_conn;
    int32_t rear_conn;
    int32_t h_front_conn;
    int32_t h_rear_conn;
} app_com_bsw_pdc_conn_sts_t;

enum { APP_COMM_MHU_START_MUTE_OFF = 0, APP_COMM_MHU_START_MUTE_ON = 1 };

/* A-box setting status: ten 32-bit words; the initializer fills every word with
 * the service's default, and only the words a caller changes take effect. */
typedef struct {
    int32_t abox_power_mode;
    int32_t abox_volume_level;
    int32_t abox_eq_mode;
    int32_t abox_balance;
    int32_t abox_fader;
    int32_t abox_loudness;
    int32_t abox_surround_mode;
    int32_t abox_speed_volume;
    int32_t start_mute_mhu_state; /* word 8 */
    int32_t abox_reserved;
} app_com_abox_setting_status_t;

int app_common_attach(app_common_t** handle);
int app_common_register_callback(app_common_t* handle, int id, app_common_callback_t callback,
                                 void* user);
int app_common_get_bsw_pdc_conn_sts(app_common_t* handle, app_com_bsw_pdc_conn_sts_t* record);
int app_common_get_bsw_sys_info(app_common_t* handle, int32_t* value);
int app_common_set_pdc_state(app_common_t* handle, int state);
int app_common_init_set_abox_status_struct(app_com_abox_setting_status_t* record);
int app_common_set_abox_setting_status(app_common_t* handle, app_com_abox_setting_status_t record);

#ifdef __cplusplus
}
#endif

#endif
