#ifndef ZIV_LOG_H
#define ZIV_LOG_H

/* Platform logging. ziv_debug_log carries traces, filtered by module and level;
 * app_errorlog_output carries error lines, tagged by source and severity. */

#ifdef __cplusplus
extern "C" {
#endif

/* An attribute, which only a macro can carry. */
#if defined(__GNUC__)
/* NOLINTNEXTLINE(cppcoreguidelines-macro-usage) */
#define ZIV_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define ZIV_PRINTF_FORMAT(fmt, first)
#endif

void ziv_debug_log(int module, int level, const char* format, ...) ZIV_PRINTF_FORMAT(3, 4);
void app_errorlog_output(const char* tag, const char* level, const char* format, ...)
    ZIV_PRINTF_FORMAT(3, 4);

#ifdef __cplusplus
}
#endif

#endif
