#!/usr/bin/env python3
"""A lock-step OTA uploader written from the exchange in the project's
protocol notes, for the bench to compare ours with when the public espota.py
is not at hand: invitation (no password), the board's connection back, then
1024-byte chunks, each waiting for the board's answer before the next, and
the verdict. Loopback only.

Usage: bench/lockstep_upload.py BOARD_OTA_PORT IMAGE
Exit 0 when the board answered OK.
"""
import hashlib
import socket
import sys

CHUNK = 1024
WAIT_S = 10
HOST = "127.0.0.1"


def invite(board_port, pc_port, image):
    md5 = hashlib.md5(image).hexdigest()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
        udp.bind((HOST, 0))
        udp.settimeout(WAIT_S)
        udp.sendto(f"0 {pc_port} {len(image)} {md5}\n".encode(), (HOST, board_port))
        answer, _ = udp.recvfrom(64)
    if answer != b"OK":
        raise RuntimeError(f"invitation answered {answer!r}")


def transfer(board, image):
    """True when the board's verdict is OK. Its counts are digits only, so
    the verdict may come in the same read as the last count."""
    answers = b""
    for at in range(0, len(image), CHUNK):
        board.sendall(image[at:at + CHUNK])
        answer = board.recv(64)
        if not answer:
            raise RuntimeError(f"the board closed after {at + CHUNK} bytes")
        answers += answer
    while b"OK" not in answers:
        more = board.recv(64)
        if not more:
            break
        answers += more
    return b"OK" in answers


def main():
    board_port, image = int(sys.argv[1]), open(sys.argv[2], "rb").read()
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        server.bind((HOST, 0))
        server.listen(1)
        server.settimeout(WAIT_S)
        invite(board_port, server.getsockname()[1], image)
        board, _ = server.accept()
        with board:
            board.settimeout(WAIT_S)
            board.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return 0 if transfer(board, image) else 1


if __name__ == "__main__":
    sys.exit(main())
