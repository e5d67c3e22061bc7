#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are committed; run this again only to change them. Each seed is a
small, named input that reaches one branch or one boundary of its target.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(bytes(data))


def u16(v):
    return list(struct.pack("<H", v))


def i32(v):
    return list(struct.pack("<i", v))


def dispatch():
    def note(name, opcode, payload, source=0, flags=0):
        write("dispatch", name, u16(opcode) + [source, flags] + list(payload))

    climate_ok = [1, 1, 3, 1, 2, 0, 1, 0, 1, 40, 50, 0, 0, 1, 1, 4, 2, 1] + [0] * 7
    climate_edges = [2, 2, 8, 2, 8, 2, 2, 2, 2, 31, 65, 2, 3, 2, 2, 8, 4, 2] + [255] * 7
    note("climate_1884_valid", 1884, climate_ok)
    note("climate_1884_out_of_range", 1884, climate_edges)
    note("climate_1884_empty", 1884, [])
    note("seat_1841", 1841, [9, 1, 2, 3, 2])
    note("seat_1841_out_of_range", 1841, [0, 4, 255, 7, 9])
    for b in (0, 1, 255):
        note("ccu_1953_%d" % b, 1953, [b] + climate_ok)
    note("pdc_front_1900_lin", 1900, [0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 0, 0])
    note("pdc_front_1900_nolin", 1900, [1, 1, 2, 0, 3, 4, 0, 0, 0, 0, 0, 0])
    note("pdc_front_1900_faults", 1900, [2, 7, 7, 7, 7, 3, 7, 7, 7, 7, 9, 9])
    note("pdc_front_1900_short", 1900, [1])
    note("pdc_rear_1901", 1901, [1, 0, 4, 2, 0] + list(range(15)))
    note("pdc_rear_1901_bad", 1901, [4, 3, 5, 8, 6])
    for v in (0, 3, 200, 255):
        note("avm_view_2336_%d" % v, 2336, [v])
    for k in (4, 5, 6, 7, 9, 255):
        note("version_query_1576_kind_%d" % k, 1576, [k])
    note("read_opcode_1883_as_notification", 1883, [1] * 25)
    note("unknown_0xffff", 0xFFFF, [0xAA] * 8)
    # Active sides with every corner and middle pair, so that each zone code is
    # met: the left zone takes (c, m), the right one the mirror pair.
    for c in range(3):
        for m in range(5):
            note(f"pdc_zones_front_{c}{m}", 1900, [1, c, 2 - c, 0, m, 4 - m])
            note(f"pdc_zones_rear_{c}{m}", 1901, [1, c, m, 2 - c, 4 - m])
    note("leading_bytes", 1900, [1, 1, 1, 1, 1, 1], source=0xFF, flags=0xFF)
    note("long_payload", 1901, list(range(256)) * 2)
    write("dispatch", "too_short", [0x6C])


def climate_status():
    def seed(name, ccu, reply, seat, item, record=None, seatrec=None):
        record = record or [0] * 18
        seatrec = seatrec or [0] * 4
        data = [ccu] + reply + seat + i32(item)
        for v in record + seatrec:
            data += i32(v)
        write("climate_status", name, data)

    reply_ok = [1, 0, 7, 1, 7, 1, 0, 1, 0, 32, 64, 1, 0, 1, 0, 7, 3, 1] + [0] * 7
    reply_bad = [2, 9, 8, 5, 8, 2, 2, 2, 2, 31, 65, 2, 2, 2, 2, 8, 4, 2] + [0xFF] * 7
    seed("all_accepted_unit_on", 1, reply_ok, [0, 1, 2, 3, 3], 2)
    seed("all_rejected", 1, reply_bad, [9, 4, 5, 6, 7], 17)
    seed("ccu_off_byte12_3", 0, [0] * 12 + [3] + [0] * 12, [0] * 5, 12)
    seed("unit_off_forces_ccu_off", 0, reply_ok, [0] * 5, 3)
    seed("item_out_of_range", 1, reply_ok, [0] * 5, 18, [300] * 18)
    seed("item_negative", 1, reply_ok, [0] * 5, -1, [-1] * 18)
    seed("extreme_fields", 1, reply_bad, [255] * 5, 9,
         [2**31 - 1, -2**31] * 9, [2**31 - 1, -2**31, 256, -1])
    write("climate_status", "empty", [])


def pdc():
    write("pdc", "lin_active", [0] + [0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 0, 0])
    write("pdc", "nolin_active", [1] + [1, 1, 2, 0, 3, 4] + [0] * 10 + [2, 3])
    write("pdc", "faults", [1] + [2, 7, 7, 7, 7, 3, 7, 7, 7, 7] + [7] * 8)
    write("pdc", "status_reply", [1] + [1, 1, 2, 1, 0, 4, 2, 0] + [0] * 8 + [3, 4])
    write("pdc", "out_of_set", [7] + [4, 3, 5, 8, 6, 9, 8, 5, 5, 6, 200, 255])
    write("pdc", "short", [1, 1])
    write("pdc", "coding_only", [1])
    write("pdc", "raw_extremes", [0] + i32(1) + i32(-5) + i32(2**31 - 1) + i32(-2**31) + i32(3))
    write("pdc", "long", [0] + list(range(64)))


def coding():
    base = [0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC]
    write("coding", "variant_1_nolin", base + [0x3F] + [0] * 17 + [1, 1, 2, 0, 3, 4])
    write("coding", "variant_7", base + [0xE0] + [0] * 17 + [0, 0, 0, 0, 0, 1, 1, 2, 3, 4])
    write("coding", "variant_0", base + [0x00] + [0xFF] * 17)
    write("coding", "short_reply", [0xFF, 0xFF, 0xFF])
    write("coding", "empty", [])
    write("coding", "all_ones", [0xFF] * 36)


def version():
    def seed(name, kind, text):
        data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        write("version", name, i32(kind) + list(data))

    seed("kind6_example", 6, "abcdefg12.34.56.78")
    seed("kind9_example", 9, "1.234.567890")
    seed("kind5_example", 5, "abc123456x7")
    seed("dash", 6, "-")
    seed("kind7_ignored", 7, "abc123456x7")
    seed("empty", 5, "")
    seed("short", 9, "1.2")
    seed("no_digits", 6, "abcdefghijklmnopqrstuvwxyz")
    seed("multibyte_utf8", 9, "\u00e91.\u00e934.5\u20ac6789\U0001F600")
    seed("broken_utf8", 6, [0xC3, 0x28, 0xA0, 0xA1, 0xE2, 0x28, 0xA1, 0xF0, 0x90, 0x28, 0xBC] * 3)
    seed("very_long", 9, "1234567890" * 400)
    seed("kind_min", -2**31, "12345678901234567890")
    seed("kind_max", 2**31 - 1, "12345678901234567890")


def hit_test():
    def seed(name, x, y):
        write("hit_test", name, list(struct.pack("<dd", x, y)))

    inf = float("inf")
    nan = float("nan")
    for name, x, y in [
        ("zone0", 100, 20), ("zone1", 20, 100), ("zone2", 20, 250), ("zone3", 380, 100),
        ("zone4", 380, 250), ("bottom", 200, 300), ("right_out", 450, 10),
        ("left_out", -5, 10), ("centre", 200, 175), ("edge_0_1", 100, 87.5),
        ("x_200", 200, 100), ("corner_400_350", 400, 350), ("fraction_zone4", 357.4, 278.9),
        ("nan_x", nan, 10), ("nan_y", 10, nan), ("inf_x", inf, 10), ("minus_inf_y", 10, -inf),
        ("huge", 1e308, -1e308), ("denormal", 5e-324, 5e-324),
    ]:
        seed(name, x, y)


if __name__ == "__main__":
    dispatch()
    climate_status()
    pdc()
    coding()
    version()
    hit_test()
