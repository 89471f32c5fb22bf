// The file-open dialog, put together from Qt's file model and views.
//
// Not QFileDialog: it keeps its history, last folder and view in the user's
// settings (QSettings "QtProject", written when it closes, read when it opens)
// and offers no way to stop that, and it lists a preselected file that the
// filter should hide. This dialog keeps nothing and lists what the filter lets through.

#include "Dialogs.h"
#include "QtBackend.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Runs a modal file-open dialog over a live file system model and writes the confirmed path back
// to the caller's TOpenDialog. The constructor builds the widgets, applies the starting file type
// and enters the starting folder; after that, picks in the folder combo, the Up button, activated
// folders and typed folder names lead to EnterFolder, which keeps model, list and combo on the
// same folder. Files end in Confirm, the one place that sets the result and accepts. The model
// fills its rows later, so the name given at opening is selected only once the folder has been
// reported as loaded.
class TOpenBox final : public QDialog {
public:
    explicit TOpenBox(const TOpenDialog& Dialog);
    // The confirmed file's absolute path.
    const QString& Chosen() const { return Chosen_; }

private:
    void EnterFolder(const QString& Folder);
    void UseType(int Index);
    void SelectCandidate();
    void Activate(const QModelIndex& Index);
    void Confirm();

    // Held by reference, and Confirm reads its options while the dialog runs, so the TOpenDialog
    // must outlive the box.
    const TOpenDialog& Dialog_;
    QFileIconProvider Icons_;
    QFileSystemModel Model_;
    // In the same order as the entries of TypeBox_, so a combo index is also an index into this
    // vector.
    std::vector<TQtFileType> Types_;
    // Absolute and cleaned by EnterFolder; typed names are resolved against it.
    QString Folder_;
    QString Candidate_; // the name given at opening, selected once listed
    QString Chosen_;
    QComboBox* LookIn_;
    QToolButton* Up_;
    QListView* List_;
    QLineEdit* Name_;
    QComboBox* TypeBox_;
};

TOpenBox::TOpenBox(const TOpenDialog& Dialog) : Dialog_(Dialog), Types_(QtFileTypes(Dialog.Filter))
{
    setWindowTitle(QStringLiteral("Open"));
    setSizeGripEnabled(Dialog.Options & ofEnableSizing);

    Model_.setIconProvider(&Icons_);
    Model_.setReadOnly(true);
    // Hidden files stay hidden; patterns name files exactly, letter case
    // included, as the file system does; what they do not match is not listed.
    Model_.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    Model_.setNameFilterDisables(false);

    LookIn_ = new QComboBox(this);
    LookIn_->setObjectName(QStringLiteral("lookInCombo"));
    Up_ = new QToolButton(this);
    Up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    Up_->setToolTip(QStringLiteral("Up one level"));
    List_ = new QListView(this);
    List_->setObjectName(QStringLiteral("listView"));
    List_->setModel(&Model_);
    List_->setWrapping(true);
    List_->setFlow(QListView::TopToBottom);
    List_->setResizeMode(QListView::Adjust);
    List_->setUniformItemSizes(true);
    List_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Name_ = new QLineEdit(this);
    Name_->setObjectName(QStringLiteral("fileNameEdit"));
    TypeBox_ = new QComboBox(this);
    TypeBox_->setObjectName(QStringLiteral("fileTypeCombo"));
    for (const TQtFileType& Type : Types_)
        TypeBox_->addItem(Type.Description);
    // Enter is handled where it is pressed: in the name box or on a list item.
    auto* Open = new QPushButton(QStringLiteral("&Open"), this);
    auto* Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* Button : {Open, Cancel})
        Button->setAutoDefault(false);

    auto* LookInLabel = new QLabel(QStringLiteral("Look &in:"), this);
    LookInLabel->setBuddy(LookIn_);
    auto* NameLabel = new QLabel(QStringLiteral("File &name:"), this);
    NameLabel->setBuddy(Name_);
    auto* TypeLabel = new QLabel(QStringLiteral("Files of &type:"), this);
    TypeLabel->setBuddy(TypeBox_);
    auto* Grid = new QGridLayout(this);
    Grid->addWidget(LookInLabel, 0, 0);
    Grid->addWidget(LookIn_, 0, 1);
    Grid->addWidget(Up_, 0, 2);
    Grid->addWidget(List_, 1, 0, 1, 3);
    Grid->addWidget(NameLabel, 2, 0);
    Grid->addWidget(Name_, 2, 1);
    Grid->addWidget(Open, 2, 2);
    Grid->addWidget(TypeLabel, 3, 0);
    Grid->addWidget(TypeBox_, 3, 1);
    Grid->addWidget(Cancel, 3, 2);
    Grid->setColumnStretch(1, 1);
    Grid->setRowStretch(1, 1);
    resize(560, 380);

    // The activated signal comes from the user's choice only. EnterFolder clears and refills this
    // combo, so a signal that also fires on changes made by code would call it again in the middle
    // of its own work.
    connect(LookIn_, &QComboBox::activated, this, [this](int Index) { EnterFolder(LookIn_->itemData(Index).toString()); });
    connect(Up_, &QToolButton::clicked, this, [this] { EnterFolder(QFileInfo(Folder_).absolutePath()); });
    connect(TypeBox_, &QComboBox::currentIndexChanged, this, &TOpenBox::UseType);
    connect(List_, &QListView::activated, this, &TOpenBox::Activate);
    // Moving onto a folder leaves the name box alone, so a typed name survives browsing through
    // the list.
    connect(List_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& Index) {
        if (Index.isValid() && !Model_.isDir(Index))
            Name_->setText(Model_.fileName(Index));
    });
    // QFileSystemModel reads folders in the background, so rows can't be searched right after
    // EnterFolder. A load that finishes for another folder is ignored.
    connect(&Model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& Loaded) {
        if (QDir(Loaded) == QDir(Folder_))
            SelectCandidate();
    });
    connect(Name_, &QLineEdit::returnPressed, this, &TOpenBox::Confirm);
    connect(Open, &QPushButton::clicked, this, &TOpenBox::Confirm);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // FilterIndex counts from 1: with three types, 2 selects combo index 1, while 0 or 4 falls
    // back to index 0.
    const int TypeIndex = Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= TypeBox_->count() ? Dialog.FilterIndex - 1 : 0;
    TypeBox_->setCurrentIndex(TypeIndex);
    // Called directly because the combo already stands at index 0 once it has entries, and setting
    // the same index again emits no change signal.
    UseType(TypeIndex);
    QString Start = QDir::currentPath();
    if (!Dialog.FileName.empty()) {
        const QFileInfo Given(FromUtf8(Dialog.FileName));
        if (Given.isDir()) {
            Start = Given.absoluteFilePath();
        } else {
            // Where the given file's folder doesn't exist, the dialog starts in the current
            // directory but still offers the name.
            if (Given.dir().exists())
                Start = Given.absolutePath();
            Candidate_ = Given.fileName();
            Name_->setText(Candidate_);
        }
    }
    EnterFolder(Start);
    Name_->setFocus();
}

void TOpenBox::EnterFolder(const QString& Folder)
{
    Folder_ = QDir::cleanPath(QDir(Folder).absolutePath());
    // setRootPath starts the loading and returns the folder's index, which the view needs as its
    // root to show that folder's contents.
    List_->setRootIndex(Model_.setRootPath(Folder_));
    List_->clearSelection();
    LookIn_->clear();
    // Walks up to the root, putting each parent in front: /usr/share/doc gives /, /usr,
    // /usr/share, /usr/share/doc, and the last one, index 3, becomes current.
    for (QDir Step(Folder_);; ) {
        LookIn_->insertItem(0, Icons_.icon(QFileInfo(Step.absolutePath())), QDir::toNativeSeparators(Step.absolutePath()),
                            Step.absolutePath());
        if (!Step.cdUp())
            break;
    }
    LookIn_->setCurrentIndex(LookIn_->count() - 1);
    Up_->setEnabled(!QDir(Folder_).isRoot());
}

void TOpenBox::UseType(int Index)
{
    // A combo without entries reports index -1, which must not reach the vector.
    if (Index >= 0 && static_cast<std::size_t>(Index) < Types_.size())
        Model_.setNameFilters(Types_[static_cast<std::size_t>(Index)].Patterns);
}

void TOpenBox::SelectCandidate()
{
    // Looked for among the listed rows: asking the model for the file's index
    // would list it even where the filter hides it.
    if (Candidate_.isEmpty())
        return;
    const QModelIndex Root = List_->rootIndex();
    for (int Row = 0; Row < Model_.rowCount(Root); ++Row) {
        const QModelIndex Item = Model_.index(Row, 0, Root);
        if (Model_.fileName(Item) == Candidate_) {
            // This also fires currentChanged, which puts the file's name in the name box.
            List_->setCurrentIndex(Item);
            break;
        }
    }
    // Dropped whether found or not, so that folders loaded later don't move the selection.
    Candidate_.clear();
}

void TOpenBox::Activate(const QModelIndex& Index)
{
    if (Model_.isDir(Index)) {
        EnterFolder(Model_.filePath(Index));
        return;
    }
    Name_->setText(Model_.fileName(Index));
    Confirm();
}

void TOpenBox::Confirm()
{
    const QString Typed = Name_->text();
    if (Typed.isEmpty())
        return;
    // A relative name is joined to the shown folder, an absolute one is kept: in /usr/share,
    // doc/a.txt becomes /usr/share/doc/a.txt, but /etc/hosts stays as typed.
    const QFileInfo Target(QDir(Folder_).absoluteFilePath(Typed));
    if (Target.isDir()) {
        EnterFolder(Target.absoluteFilePath());
        Name_->clear();
        return;
    }
    // Checked before the file itself, so a missing folder gets its own message. Without these two
    // options a name that doesn't exist is accepted.
    if ((Dialog_.Options & ofPathMustExist) && !QFileInfo(Target.absolutePath()).isDir()) {
        QMessageBox::warning(this, windowTitle(),
                             Typed + QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
        return;
    }
    if ((Dialog_.Options & ofFileMustExist) && !Target.exists()) {
        QMessageBox::warning(this, windowTitle(),
                             Typed + QStringLiteral("\nFile not found.\nCheck the file name and try again."));
        return;
    }
    Chosen_ = Target.absoluteFilePath();
    accept();
}

} // namespace

std::vector<TQtFileType> QtFileTypes(const std::string& Filter)
{
    std::vector<TQtFileType> Types;
    const QStringList Fields = FromUtf8(Filter).split(QLatin1Char('|'));
    // Fields come in pairs of description and patterns: "Text|*.txt;*.log|All|*.*" gives two
    // types, the first with two patterns. A last description without patterns is dropped.
    for (qsizetype I = 0; I + 1 < Fields.size(); I += 2) {
        QStringList Patterns = Fields[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& Pattern : Patterns) {
            Pattern = Pattern.trimmed();
            // "*.*" means every file where these filters come from, dotted or not.
            if (Pattern == QLatin1String("*.*"))
                Pattern = QStringLiteral("*");
        }
        Types.push_back({Fields[I], Patterns});
    }
    return Types;
}

bool QtExecuteOpenDialog(TOpenDialog& Dialog)
{
    TOpenBox Box(Dialog);
    if (Box.exec() != QDialog::Accepted)
        return false;
    // Written only on acceptance; after a cancel the caller's FileName is unchanged.
    Dialog.FileName = ToUtf8(Box.Chosen());
    return true;
}
