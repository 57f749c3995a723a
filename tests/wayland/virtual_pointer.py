#!/usr/bin/env python3
"""Gives a headless wlroots compositor a pointer device, so that its seat offers a pointer
to clients and "swaymsg seat - cursor ..." reaches them. Speaks the Wayland wire protocol
directly (no client library needed): binds the seat and the virtual pointer manager,
creates one virtual pointer, prints "ready" and keeps the device until stdin closes."""
import os
import socket
import struct
import sys


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        size = 8 + len(payload)
        self.sock.sendall(struct.pack("<II", obj, (size << 16) | opcode) + payload)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                yield obj, word & 0xFFFF, body
            chunk = self.sock.recv(65536)
            if not chunk:
                sys.exit("the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, handle):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == callback:
                return
            handle(obj, opcode, body)


def main():
    runtime = os.environ["XDG_RUNTIME_DIR"]
    conn = Connection(os.path.join(runtime, os.environ["WAYLAND_DISPLAY"]))
    registry = conn.new_id()
    conn.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}

    def on_event(obj, opcode, body):
        if obj == 1 and opcode == 0:  # wl_display.error
            sys.exit("protocol error: %r" % body)
        if obj == registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", body)
            interface = body[8 : 8 + length - 1].decode()
            globals_[interface] = name

    conn.roundtrip(on_event)
    manager_name = globals_.get("zwlr_virtual_pointer_manager_v1")
    if manager_name is None or "wl_seat" not in globals_:
        sys.exit("the compositor offers no virtual pointer")
    seat, manager, pointer = conn.new_id(), conn.new_id(), conn.new_id()
    conn.send(registry, 0, struct.pack("<I", globals_["wl_seat"]) + string("wl_seat")
              + struct.pack("<II", 1, seat))
    conn.send(registry, 0, struct.pack("<I", manager_name)
              + string("zwlr_virtual_pointer_manager_v1") + struct.pack("<II", 1, manager))
    conn.send(manager, 0, struct.pack("<II", seat, pointer))  # create_virtual_pointer
    conn.roundtrip(on_event)
    print("ready", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
