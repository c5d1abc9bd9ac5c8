#!/usr/bin/env python3
"""Prints a Windows shortcut's target, working folder and arguments, one a line (the Shell Link
format)."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
if data[:4] != b"\x4c\x00\x00\x00":
    sys.exit("not a shortcut")
flags = struct.unpack_from("<I", data, 20)[0]
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = 1, 2, 4, 8, 16, 32
IS_UNICODE = 0x80
at = 0x4C
if flags & HAS_ID_LIST:
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & HAS_LINK_INFO:
    size, header, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, at)
    if info_flags & 1:  # VolumeIDAndLocalBasePath
        if header >= 0x24:
            start = at + struct.unpack_from("<I", data, at + 0x1C)[0]
            end = start
            while data[end : end + 2] != b"\0\0":
                end += 2
            target = data[start:end].decode("utf-16-le")
        else:
            end = data.index(b"\0", at + base_offset)
            target = data[at + base_offset : end].decode("mbcs" if sys.platform == "win32" else "latin-1")
    at += size


def string():
    global at
    count = struct.unpack_from("<H", data, at)[0]
    at += 2
    width = 2 if flags & IS_UNICODE else 1
    text = data[at : at + count * width]
    at += count * width
    return text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")


working = arguments = ""
if flags & HAS_NAME:
    string()
if flags & HAS_RELATIVE_PATH:
    string()
if flags & HAS_WORKING_DIR:
    working = string()
if flags & HAS_ARGUMENTS:
    arguments = string()
print(target)
print(working)
print(arguments)
