#pragma once

#include <QIconEngine>
#include <QPixmap>
#include <QString>

#include <map>
#include <utility>

namespace qvb {

// An icon drawn from an SVG file at each size the first time that size is
// asked for. Drawing every size up front cost the start-up a few milliseconds,
// though the window shows only the tool bar's size before a menu opens.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(QString svgPath);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    const QPixmap& Drawn(const QSize& size);

    QString svgPath_;
    std::map<std::pair<int, int>, QPixmap> drawn_;
};

}  // namespace qvb
