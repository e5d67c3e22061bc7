#ifndef APP_V4L_H
#define APP_V4L_H

/* Video service client: reverse gear state and the reverse camera's CVBS signal. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct app_v4l_client app_v4l_t;

enum { APPV4L_REVERSE_OFF = 0, APPV4L_REVERSE_ON_WITH_SIGNAL = 1, APPV4L_REVERSE_ON_NO_SIGNAL = 2 };

/* Notification kind that carries the reverse status. */
enum { APPV4L_NOTIFY_REVERSE_STATUS = 2 };

typedef void (*app_v4l_callback_t)(unsigned short kind, unsigned char status, void* user);

int app_v4l_attach(app_v4l_t** handle);
int app_v4l_register_callback(app_v4l_t* handle, app_v4l_callback_t callback);
int app_v4l_get_reverse_status(app_v4l_t* handle, unsigned char* status);
int app_v4l_set_hmi_status(app_v4l_t* handle, int status);

#ifdef __cplusplus
}
#endif

#endif
