#pragma once
// The meaning of a frame on the line to the load in words, in the interface language
// (0 Chinese, otherwise English): "read readings", "write CC value 2.500 A", "remote on",
// and for replies what they carry. Frames the program never sends are named by their
// function and addresses, so nothing on the line goes without a description.

#include "link/FrameLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

QString DescribeRequest(const QByteArray& request, quint8 language);
// A reply, read against the request it answers (which says how to read its data).
QString DescribeReply(const QByteArray& reply, const QByteArray& request, quint8 language);
// The name of a Modbus exception code ("illegal data address").
QString ExceptionName(quint8 code, quint8 language);
// The fault column: empty for none; an exception names its code.
QString FaultText(FrameFault fault, const QByteArray& bytes, quint8 language);
