#!/usr/bin/env python3
"""Writes the first image of an .ico file as a C++ table of RGBA pixels."""
import struct
import sys

source, target = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
_, kind, count = struct.unpack_from("<HHH", data, 0)
if kind != 1 or count < 1:
    sys.exit(f"{source}: not an icon file")
_, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
image = data[offset:offset + size]
if image[:4] == b"\x89PNG":
    sys.exit(f"{source}: the first image must be a 32-bit bitmap")
header, width, height2, _, bits = struct.unpack_from("<IiiHH", image, 0)
height = height2 // 2
if bits != 32:
    sys.exit(f"{source}: the first image must be a 32-bit bitmap")
rgba = bytearray()
for row in range(height - 1, -1, -1):  # stored bottom-up, as BGRA
    start = header + row * width * 4
    for x in range(width):
        b, g, r, a = image[start + 4 * x:start + 4 * x + 4]
        rgba += bytes((r, g, b, a))
values = ",".join(str(v) for v in rgba)
with open(target, "w") as out:
    out.write(f"""// Generated from {source.split('/')[-1]}. Do not edit.
#include "shell/plugins/app.hpp"

namespace shell::plugins {{

image_resource default_window_icon() {{
  static constexpr unsigned char pixels[] = {{{values}}};
  return image_resource({width}, {height}, std::vector<std::uint8_t>(pixels, pixels + sizeof pixels));
}}

}}  // namespace shell::plugins
""")
