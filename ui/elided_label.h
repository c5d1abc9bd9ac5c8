#pragma once

#include <QLabel>

namespace tonnelix {

// A one-line label that shows as much of its text as its width holds, ending it with "…" when
// the whole does not fit: never a letter cut in half. text() stays the whole text, which is what
// a screen reader reads.
class ElidedLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The text as it is drawn at the label's width now.
    QString shown_text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tonnelix
