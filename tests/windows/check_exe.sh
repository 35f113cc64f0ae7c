#!/usr/bin/env bash
# What Kromlo.exe carries, read off the file without running it: the program
# icon and the version block of resources/kromlo.rc, the graphical subsystem
# (no console window), and only system DLLs to load (Qt, the C++ runtime and
# the thread library are inside).
#   check_exe.sh KROMLO_EXE ICON_FILE
set -euo pipefail
exe="$1"
icon="$2"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in wrestool x86_64-w64-mingw32-objdump python3; do
    command -v "$tool" >/dev/null || fail "$tool not found"
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The icon that Explorer shows: the group named IDI_ICON1 lists the images of
# the icon file, each image the very bytes of that file's image. An .ico file:
# a 6-byte header (0, 1, count) and 16-byte entries (width, height, colors,
# 0, planes, bits, size, offset); a group resource: the same header and
# 14-byte entries whose last field is the image's resource number, not its
# offset. All fields little-endian.
wrestool -x --raw --type=14 --name=IDI_ICON1 "$exe" >"$tmp/group.bin" 2>/dev/null ||
    fail "no icon group IDI_ICON1 in $exe"
[ -s "$tmp/group.bin" ] || fail "no icon group IDI_ICON1 in $exe"
python3 - "$tmp/group.bin" "$icon" "$exe" "$tmp" <<'PY' || exit 1
import struct, subprocess, sys

group = open(sys.argv[1], "rb").read()
ico = open(sys.argv[2], "rb").read()
exe, tmp = sys.argv[3], sys.argv[4]

def fail(message):
    sys.exit("FAIL: " + message)

if len(group) < 6 or group[:4] != ico[:4] or group[4:6] != ico[4:6]:
    fail("the icon group does not list the images of %s" % sys.argv[2])
count = struct.unpack_from("<H", ico, 4)[0]
if count == 0 or len(group) != 6 + 14 * count:
    fail("the icon group has %d bytes for %d images" % (len(group), count))
for i in range(count):
    entry = ico[6 + 16 * i:6 + 16 * i + 16]
    size, offset = struct.unpack_from("<II", entry, 8)
    listed = group[6 + 14 * i:6 + 14 * i + 14]
    if listed[:12] != entry[:12]:
        fail("image %d of the icon group is described otherwise than in the icon file" % (i + 1))
    number = struct.unpack_from("<H", listed, 12)[0]
    image = subprocess.run(["wrestool", "-x", "--raw", "--type=3", "--name=%d" % number, exe],
                           capture_output=True).stdout
    if image != ico[offset:offset + size]:
        fail("image %d of the icon is not the icon file's (%d bytes, not %d)" %
             (i + 1, len(image), size))
PY

wrestool -x --raw --type=16 "$exe" >"$tmp/version.bin" 2>/dev/null || fail "no version block in $exe"
[ -s "$tmp/version.bin" ] || fail "no version block in $exe"

python3 - "$tmp/version.bin" "$exe" <<'PY'
import struct, sys

def fail(message):
    sys.exit("FAIL: " + message)

data = open(sys.argv[1], "rb").read()

def align(n):
    return (n + 3) & ~3

# One node of a VS_VERSIONINFO tree: length, value length, type (0 binary,
# 1 text counted in UTF-16 units), its key in UTF-16LE, then value and children,
# each aligned to 4 bytes.
def node(at):
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align(key_end + 2)
    size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + size]
    children = []
    child = align(value_at + size)
    while child < end:
        sub = node(child)
        children.append(sub)
        child = align(child + sub[3])
    return key, kind, value, length, children

key, _, fixed, _, children = node(0)
if key != "VS_VERSION_INFO":
    fail("the version block starts with %r" % key)
signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
if signature != 0xFEEF04BD:
    fail("no fixed version information")
def dotted(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
if dotted(file_ms, file_ls) != "1.0.3.1":
    fail("file version %s, not 1.0.3.1" % dotted(file_ms, file_ls))
if dotted(product_ms, product_ls) != "1.0.3.0":
    fail("product version %s, not 1.0.3.0" % dotted(product_ms, product_ls))

strings = {}
for child in children:
    if child[0] == "StringFileInfo":
        for table in child[4]:
            for entry in table[4]:
                strings[(table[0], entry[0])] = entry[2].decode("utf-16-le").rstrip("\0")
want = {"FileVersion": "1.0.3.1", "ProductVersion": "1.03", "ProductName": "Kromlo",
        "OriginalFilename": "Kromlo.exe", "CompanyName": "Vellmark"}
for name, value in want.items():
    got = strings.get(("040904E4", name))
    if got != value:
        fail("%s is %r, not %r (US English, code page 1252)" % (name, got, value))

# The PE header: subsystem 2 is a graphical program.
pe = open(sys.argv[2], "rb").read()
header = struct.unpack_from("<I", pe, 0x3C)[0]
if pe[header:header + 4] != b"PE\0\0":
    fail("not a PE file")
optional = header + 24
magic, = struct.unpack_from("<H", pe, optional)
if magic != 0x20B:
    fail("not a 64-bit program")
subsystem, = struct.unpack_from("<H", pe, optional + 68)
if subsystem != 2:
    fail("subsystem %d, not the graphical one (2)" % subsystem)
PY

# Every DLL it loads is part of Windows.
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u >"$tmp/dlls"
[ -s "$tmp/dlls" ] || fail "no imports found in $exe"
others=$(grep -v -x -E '(kernel32|user32|gdi32|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|imm32|winmm|ws2_32|uxtheme|dwmapi|shcore|version|setupapi|netapi32|userenv|wtsapi32|mpr|authz|d3d9|d3d11|dxgi|dwrite|d2d1|opengl32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll' "$tmp/dlls" || true)
[ -z "$others" ] || fail "$exe needs DLLs that Windows does not have: $others"
echo "check_exe: ok ($(wc -l <"$tmp/dlls") system DLLs)"
