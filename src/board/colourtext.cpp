#include "board/colourtext.h"

#include <QRegularExpression>

std::optional<TColor> ColourFromText(const QString &text)
{
    const QString trimmed = text.trimmed();

    static const QRegularExpression hex(QStringLiteral("^#([0-9a-f]{3}|[0-9a-f]{6})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = hex.match(trimmed); m.hasMatch()) {
        QString digits = m.captured(1);
        if (digits.size() == 3) {
            // Each short digit stands for itself twice: "#f80" is "#ff8800".
            digits = QString(6, QLatin1Char('0'));
            for (int i = 0; i < 3; ++i)
                digits[2 * i] = digits[2 * i + 1] = m.captured(1)[i];
        }
        const uint rgb = digits.toUInt(nullptr, 16);
        return RGBToColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }

    static const QRegularExpression function(
        QStringLiteral("^rgb\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = function.match(trimmed); m.hasMatch()) {
        const int r = m.captured(1).toInt();
        const int g = m.captured(2).toInt();
        const int b = m.captured(3).toInt();
        if (r > 255 || g > 255 || b > 255)
            return std::nullopt;
        return RGBToColor(r, g, b);
    }
    return std::nullopt;
}

QString ColourHexText(TColor color)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ColourHint(TColor color)
{
    return QStringLiteral("%1\nR %2, G %3, B %4")
        .arg(ColourHexText(color))
        .arg(GetRValue(color))
        .arg(GetGValue(color))
        .arg(GetBValue(color));
}
