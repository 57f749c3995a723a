#pragma once

#include <QByteArray>

// One packet on a Unix socket, with at most one descriptor attached.

// Sends packet with descriptor attached (none when it is negative). False when the other
// end is gone.
bool SendPacket(int socket, const QByteArray &packet, int descriptor);

// Waits for the next packet and returns the descriptor it carried (close-on-exec), or -1.
// packet is empty when the other end has gone away or the read failed.
int ReceivePacket(int socket, QByteArray *packet);
