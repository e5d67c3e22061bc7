// Stand-in of the HMI host framework: the meta-object of CAppControl and the
// host's message transfer.

#include "AppControl.h"
#include "sim_internal.h"

CMessageTransfer* CMessageTransfer::instance() {
    static CMessageTransfer* transfer = new CMessageTransfer;
    return transfer;
}

int CMessageTransfer::connectionACCtrl() {
    sim::detail::record(sim::Service::Host, sim::calls::Call::HostConnect, 0, nullptr, 0, 0);
    return 0;
}
