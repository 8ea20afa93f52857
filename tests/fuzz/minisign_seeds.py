#!/usr/bin/env python3
"""Writes the seed corpus of the minisign fuzz target (corpus/minisign/).

Each seed is "key text NUL signature text NUL package", signed with the
target's test key (Ed25519 seed 00 01 .. 1f, key id "zevatest").
"""
import base64
import hashlib
import pathlib

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

KEY = Ed25519PrivateKey.from_private_bytes(bytes(range(32)))
OTHER = Ed25519PrivateKey.from_private_bytes(bytes(range(1, 33)))
KEY_ID = b"zevatest"
PACKAGE = b"ZEVA AI 0.2.3 package\n"
BINARY = b"\x7fELF\x02\x01\x01\x00\xff\xfe"
COMMENT = b"timestamp:1765843200\tfile:zeva.AppImage"
HASHED_COMMENT = COMMENT + b"\thashed"


def b64(data: bytes) -> bytes:
    return base64.b64encode(data)


def public_bytes(key) -> bytes:
    return key.public_key().public_bytes_raw()


def key_line(key=KEY, key_id=KEY_ID) -> bytes:
    return b64(b"Ed" + key_id + public_bytes(key))


def key_file(key=KEY, key_id=KEY_ID, newline=b"\n") -> bytes:
    return b64(b"untrusted comment: minisign public key" + newline + key_line(key, key_id) + newline)


def signature_file(package, comment=COMMENT, hashed=False, key=KEY, key_id=KEY_ID, newline=b"\n",
                   tamper_comment=False) -> bytes:
    signed = hashlib.blake2b(package).digest() if hashed else package
    sig = key.sign(signed)
    global_sig = key.sign(sig + comment)
    if tamper_comment:
        comment = comment.replace(b"zeva", b"evil")
    text = (b"untrusted comment: signature from minisign secret key" + newline +
            b64((b"ED" if hashed else b"Ed") + key_id + sig) + newline +
            b"trusted comment: " + comment + newline + b64(global_sig) + newline)
    return b64(text)


SEEDS = {
    "legacy_valid": (key_file(), signature_file(PACKAGE), PACKAGE),
    "hashed_valid": (key_file(), signature_file(PACKAGE, HASHED_COMMENT, hashed=True), PACKAGE),
    "bare_key_line": (key_line(), signature_file(BINARY), BINARY),
    "empty_package": (key_file() + b"\n", b" " + signature_file(b"", hashed=True) + b"\r\n", b""),
    "crlf_files": (key_file(newline=b"\r\n"), signature_file(PACKAGE, newline=b"\r\n"), PACKAGE),
    "tampered_package": (key_file(), signature_file(PACKAGE), PACKAGE + b"!"),
    "tampered_comment": (key_file(), signature_file(PACKAGE, tamper_comment=True), PACKAGE),
    "other_key": (key_file(OTHER), signature_file(PACKAGE), PACKAGE),
    "wrong_key_id": (key_file(key_id=b"someoneX"), signature_file(PACKAGE), PACKAGE),
    "not_base64": (b"not base64!", b"%%%%", PACKAGE),
    "short_signature_file": (key_file(), b64(b"untrusted comment: x\nRWQ=\n"), PACKAGE),
}


def main() -> None:
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "minisign"
    folder.mkdir(parents=True, exist_ok=True)
    for name, (key, signature, package) in SEEDS.items():
        (folder / name).write_bytes(key + b"\0" + signature + b"\0" + package)


if __name__ == "__main__":
    main()
