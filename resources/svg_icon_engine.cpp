#include "resources/svg_icon_engine.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace qvb {

namespace {
// What a window system may pick from for a window's or a task bar's icon.
const QList<QSize> kOfferedSizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
}  // namespace

SvgIconEngine::SvgIconEngine(QString svgPath) : svgPath_(std::move(svgPath)) {}

const QPixmap& SvgIconEngine::Drawn(const QSize& size) {
    const auto key = std::make_pair(size.width(), size.height());
    auto found = drawn_.find(key);
    if (found == drawn_.end()) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QSvgRenderer(svgPath_).render(&painter);
        painter.end();
        found = drawn_.emplace(key, pixmap).first;
    }
    return found->second;
}

QPixmap SvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    if (size.isEmpty()) {
        return {};
    }
    if (mode == QIcon::Normal) {
        return Drawn(size);
    }
    // An icon of plain pixmaps gives the disabled, active and selected looks
    // of the style in use, as a fully drawn icon had them.
    return QIcon(Drawn(size)).pixmap(size, 1.0, mode, state);
}

void SvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                          QIcon::State state) {
    const qreal ratio = painter->device()->devicePixelRatio();
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QSize SvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return size;
}

QList<QSize> SvgIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return kOfferedSizes;
}

QIconEngine* SvgIconEngine::clone() const {
    return new SvgIconEngine(*this);
}

QString SvgIconEngine::key() const {
    return QStringLiteral("qvb-svg");
}

bool SvgIconEngine::isNull() {
    return false;
}

}  // namespace qvb
