#pragma once

// The read-only view of the raw text of the last file read. It shows the
// lines the reader already has, laying out only those on screen, so a file
// of any size opens at once and no text document copy of it is ever built.
// Both scroll bars, selection with mouse and keyboard, Copy and Select All.

#include <QAbstractScrollArea>
#include <QHash>
#include <QStringList>
#include <unordered_map>
#include <vector>

class QMenu;

namespace ledgrove {

class SourceTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit SourceTextView(QWidget* parent = nullptr);

    // Shares the lines (no copy); measuring waits until the view is shown.
    void setLines(const QStringList& lines);
    const QStringList& lines() const { return lines_; }
    // The whole text, lines joined by "\n".
    QString toPlainText() const;

    // A position in the text: line and character index in it.
    struct Position {
        int line = 0;
        int column = 0;
        auto operator<=>(const Position&) const = default;
    };
    void setSelection(Position anchor, Position cursor);
    void selectAll();
    QString selectedText() const;
    void copy() const;

    // Top line shown, and how many whole lines fit.
    int firstVisibleLine() const;
    int visibleLineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Where the clusters of a long line start, in 64ths of a pixel: the sum
    // of the advances before them, kept at the first cluster of every
    // kCheckpoint-th block of characters.
    struct Checkpoint {
        int column = 0;
        qint64 x = 0;
    };
    struct AdvanceMap {
        bool uniform = true;  // one character per cluster, each a cell wide
        std::vector<Checkpoint> checkpoints;
        qint64 total = 0;
    };
    const AdvanceMap& advanceMap(int line) const;
    // The advance of the cluster text[from, to) in 64ths of a pixel; `cell`
    // (in the same unit) for plain ASCII.
    int advance(const QString& text, int from, int to, int cell) const;
    int measure(const QString& cluster) const;
    qint64 longLineX(int line, int column) const;
    // The first character of the cluster covering `x`, and the x it starts
    // at (both in 64ths of a pixel).
    std::pair<int, qint64> clusterAtX(int line, qint64 x) const;
    // The cluster boundary nearest to `x` (in pixels).
    int longLineColumnAt(int line, int x) const;
    void paintLongLine(QPainter& painter, int line, int x, int baseline) const;

    Position nextPosition(Position p) const;
    Position previousPosition(Position p) const;
    void moveCursor(Position p, bool extend);
    void ensureCursorVisible();

    int lineHeight() const;
    int cellWidth() const;
    bool isLong(int line) const;
    int lineWidth(int line) const;
    // Pixel offset of `column` in `line`, tabs expanded to every 8th place.
    int xOf(int line, int column) const;
    int columnAt(int line, int x) const;
    Position positionAt(const QPoint& viewportPoint) const;
    void updateScrollBars();
    void ensureMeasured();

    QStringList lines_;
    bool measured_ = false;
    int widestPixels_ = 0;
    Position anchor_;
    Position cursor_;
    // Where Up and Down aim, kept over a run of them; -1 follows the cursor.
    int goalX_ = -1;
    mutable std::unordered_map<int, AdvanceMap> advanceMaps_;
    // Advances of the clusters met so far: of one character, by character,
    // of several, by their text.
    mutable std::unordered_map<char32_t, int> advances_;
    mutable QHash<QString, int> clusterAdvances_;
};

}  // namespace ledgrove
