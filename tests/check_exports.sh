#!/bin/sh
# Holds the plug-in's exported symbols to its interface, no more and no less:
# the two entry points, the C callbacks handed to the services,
# m_messageTransfer, the VR client's four methods, what the VR client needs
# to reach the controller singleton (the shared instance pointer and the
# constructor that CMultileton<CACCtrl>::instance() calls) and its meta-object,
# and every signal of the meta-object baseline (for pointer-to-member connects).
#   check_exports.sh LIBRARY META_BASELINE [NM]
set -eu
lib="$1"
meta="$2"
nm="${3:-nm}"
# "signal void pdcchange(int a, int b) public" -> "CACCtrl::pdcchange(int, int)"
signals=$(sed -n 's/^signal [^ ]* \([A-Za-z0-9_]*\)(\(.*\)) public$/\1 \2/p' "$meta" |
          awk '{ name = $1; sub(/^[^ ]* ?/, ""); n = split($0, p, ", "); out = "";
                 for (i = 1; i <= n; i++) { t = p[i]; sub(/ [^ ]*$/, "", t); out = out (i > 1 ? ", " : "") t }
                 print "CACCtrl::" name "(" out ")" }')
[ -n "$signals" ] || { echo "no signals in $meta"; exit 1; }
expected=$( { printf '%s\n' "$signals"; cat << 'LIST'
CACCtrl::CACCtrl()
CACCtrl::CACCtrl()
CACCtrl::getACInfoForVr()
CACCtrl::getSeatInfoForVR()
CACCtrl::setACInfoForVR(ac_setInfo_t, int)
CACCtrl::setACSeatInfoForVR(int, int)
CACCtrl::staticMetaObject
CMultileton<CACCtrl>::m_instance1
CreateAppControl
DestroyAppControl
acCallback
appComIgnitionClaback
cvbsCallback
m_messageTransfer
setting_commom_bsw_1_callback
setting_commom_bsw_sys_callback
setting_commom_h_pdc_front_conn_callback
setting_commom_h_pdc_rear_conn_callback
setting_commom_pdc_front_conn_callback
setting_commom_pdc_rear_conn_callback
LIST
} | sort)
# Defined dynamic symbols, demangled, without their version tag.
actual=$("$nm" -DC --defined-only "$lib" | cut -d' ' -f3- | sed 's/@.*//' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exports differ from the interface (< expected, > exported):"
    printf '%s\n' "$expected" > "${TMPDIR:-/tmp}/exports.expected.$$"
    printf '%s\n' "$actual" | diff "${TMPDIR:-/tmp}/exports.expected.$$" - || true
    rm -f "${TMPDIR:-/tmp}/exports.expected.$$"
    exit 1
fi
echo "exports ok: $(printf '%s\n' "$actual" | wc -l) symbols"
