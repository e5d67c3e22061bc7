#!/bin/sh
# Fails when the plug-in exports anything beyond its entry points, C callbacks,
# m_messageTransfer and the classes the host and the VR client use.
set -eu
lib="$1"
unexpected=$(nm -DC --defined-only "$lib" | cut -d' ' -f3- | grep -v \
    -e '^CreateAppControl$' -e '^DestroyAppControl$' -e '^m_messageTransfer$' \
    -e '^acCallback$' -e '^cvbsCallback$' -e '^appComIgnitionClaback$' \
    -e '^setting_commom_[a-z_0-9]*_callback$' \
    -e '^CACCtrl::' -e '^CACLib::' -e '^CMultileton<CACCtrl>::' \
    -e '^non-virtual thunk to CACCtrl::' \
    -e '^\(typeinfo\|typeinfo name\|vtable\) for \(CACCtrl\|CACLib\|CMultileton<CACCtrl>\)$' || true)
if [ -n "$unexpected" ]; then
    echo "unexpected exports:"; echo "$unexpected"; exit 1
fi
for sym in CreateAppControl DestroyAppControl acCallback cvbsCallback appComIgnitionClaback \
    setting_commom_pdc_front_conn_callback setting_commom_pdc_rear_conn_callback \
    setting_commom_h_pdc_front_conn_callback setting_commom_h_pdc_rear_conn_callback \
    setting_commom_bsw_1_callback setting_commom_bsw_sys_callback m_messageTransfer; do
    nm -D --defined-only "$lib" | grep -q " $sym\$" || { echo "missing export: $sym"; exit 1; }
done
echo "exports ok"
