#ifndef CORE_RPC_H
#define CORE_RPC_H

/* Core RPC client: status reads, commands and change notifications of the
 * vehicle's control units, each identified by a 16-bit opcode. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct core_rpc_client core_rpc_info_t;

/* Called for every notification; the payload carries no length. */
typedef void (*core_rpc_callback_t)(unsigned char source, unsigned char flags,
                                    unsigned short opcode, const unsigned char* payload,
                                    void* user);

/* Writes the client handle into *info; null afterwards means not attached. */
int core_rpc_attach(core_rpc_info_t** info);
int core_rpc_reg_callback_signal(core_rpc_info_t* info, core_rpc_callback_t callback, void* user);

/* Reads the status behind opcode. Returns 0 on success; the service writes the
 * reply length into *length and never more than the reply buffer of the opcode
 * holds into reply. */
int core_rpc_get_info(core_rpc_info_t* info, unsigned char channel, unsigned short opcode,
                      const unsigned char* request, unsigned char* length, unsigned char* reply);

/* Sends a command; the payload size is fixed by the opcode. */
int core_rpc_send_command(core_rpc_info_t* info, unsigned char channel, unsigned short opcode,
                          const unsigned char* payload);

#ifdef __cplusplus
}
#endif

#endif
