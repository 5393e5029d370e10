// SPDX-License-Identifier: Apache-2.0
// What a progress bar holds: a value (a double, passed unrounded), a maximum
// and a text shown inside the bar. Logic writes here; the widget follows.
#pragma once

#include <QObject>
#include <QString>

namespace tess {

class ProgressBarModel : public QObject {
    Q_OBJECT
  public:
    explicit ProgressBarModel(QString text, double maximum = 100.0, QObject* parent = nullptr)
        : QObject(parent), text_(std::move(text)), maximum_(maximum) {}

    double value() const { return value_; }
    double maximum() const { return maximum_; }
    QString text() const { return text_; }

    void setValue(double v) {
        value_ = v;
        emit changed();
    }
    void setMaximum(double m) {
        maximum_ = m;
        emit changed();
    }
    void setText(const QString& t) {
        text_ = t;
        emit changed();
    }

  signals:
    void changed();

  private:
    QString text_;
    double maximum_;
    double value_ = 0.0;
};

}  // namespace tess
