#include "library/title_list_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <limits>

#include "library/song_library.h"
#include "library/song_presence.h"

namespace tonnelix {

namespace {

// While the library is read, its new rows reach the view once they are as many as those it has,
// or this long after the last ones: each insertion makes the view lay out all of its rows again,
// and a pass per batch would cost it hundreds of passes over up to a million rows. So the passes
// cost about two over the whole library, and a slow read still shows its rows as they come.
constexpr qint64 kLongestWaitMs = 250;

// A view counts its rows in an int.
int clamped_count(std::size_t rows) {
    return int(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

}  // namespace

TitleListModel::TitleListModel(SongLibrary& songs, QObject* parent)
    : QAbstractListModel(parent), songs_(songs) {
    // The rows read after the first ones reach the list as they come; a query typed meanwhile
    // finds among them too, and is answered whole once the last row is in.
    connect(&songs_, &SongLibrary::rows_changed, this, &TitleListModel::library_rows_changed);
    catch_up_.setSingleShot(true);
    catch_up_.setTimerType(Qt::PreciseTimer);
    connect(&catch_up_, &QTimer::timeout, this, [this] { library_rows_changed(covered_); });
}

void TitleListModel::show_all() {
    query_.reset();
    songs_.refresh();
    fill();
}

void TitleListModel::show_matching(const QString& query) {
    // The empty query finds every title: shown as such, with no row list.
    query_ = query.isEmpty() ? std::nullopt : std::optional<QString>(query);
    songs_.refresh();
    fill();
}

void TitleListModel::fill() {
    shown_ = true;
    catch_up_.stop();  // every row is in what is made now
    beginResetModel();
    rows_.clear();
    covered_ = songs_.size();
    if (query_) {
        songs_.rows_matching(*query_, 0, rows_);
        count_ = clamped_count(rows_.size());
    } else {
        rows_.shrink_to_fit();  // every title shown needs no row list
        count_ = clamped_count(covered_);
    }
    endResetModel();
    inserted_.start();
}

void TitleListModel::library_rows_changed(std::size_t from) {
    if (!shown_) return;
    // Rows after those looked at may have come in earlier calls put off below.
    if (from == 0 || from < covered_ || songs_.size() < covered_) {
        fill();
        return;
    }
    const qint64 waited = inserted_.isValid() ? inserted_.elapsed() : kLongestWaitMs;
    if (songs_.loading() && songs_.size() < 2 * covered_ && waited < kLongestWaitMs) {
        if (!catch_up_.isActive()) catch_up_.start(int(kLongestWaitMs - waited));
        return;
    }
    const std::size_t first_new = query_ ? rows_.size() : covered_;
    if (query_) songs_.rows_matching(*query_, covered_, rows_);
    covered_ = songs_.size();
    const std::size_t now = query_ ? rows_.size() : covered_;
    if (now == first_new) return;
    beginInsertRows({}, clamped_count(first_new), clamped_count(now) - 1);
    count_ = clamped_count(now);
    endInsertRows();
    inserted_.start();
}

bool TitleListModel::complete() const {
    return shown_ && !songs_.loading();
}

std::size_t TitleListModel::library_row(int row) const {
    return query_ ? rows_[std::size_t(row)] : std::size_t(row);
}

QString TitleListModel::title(int row) const {
    if (row < 0 || row >= count_) return {};
    return songs_.title(library_row(row));
}

int TitleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QModelIndex TitleListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= count_) return {};
    return createIndex(row, column);
}

void TitleListModel::show_marks_of(SongPresence* presence) {
    presence_ = presence;
}

QVariant TitleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return title(index.row());
    if (role != Qt::FontRole && role != Qt::ForegroundRole &&
        role != Qt::AccessibleDescriptionRole) {
        return {};
    }
    // Nothing to mark costs no title.
    if (!presence_ || presence_->none_missing()) return {};
    const std::optional<QString> missing = presence_->missing_path(title(index.row()));
    if (!missing) return {};
    switch (role) {
        case Qt::FontRole: {
            QFont italic;  // only the style: the rest comes from the view's own font
            italic.setItalic(true);
            return italic;
        }
        case Qt::ForegroundRole:
            return QColor(0x76, 0x76, 0x76);  // grey that still reads on white
        default:
            return QStringLiteral("Fichier introuvable : %1").arg(*missing);
    }
}

}  // namespace tonnelix
