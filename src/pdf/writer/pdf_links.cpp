// Outline items and link annotations.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "pdf/writer/pdf_export.h"
#include "platform/numbers.h"
#include "report/report.h"

namespace ledgrove {

namespace {

// 0-based index of a page number; numbers below 1 name no page (-1), and
// the lowest integer cannot overflow.
int pageIndexOf(int number)
{
    // Page number 1 gives index 0, while 0 or -7 give -1, which ExportedPagePosition turns into no
    // destination.
    return number > 0 ? number - 1 : -1;
}

// Printable characters a URI cannot hold raw, percent-encoded besides what
// LinkTargetBytes encodes. "%" stays, as the address may be encoded already,
// and so does "\", which some file addresses carry.
constexpr std::string_view kUriUnsafe = " \"<>^`{|}";

}  // namespace

// A URL becomes a URI annotation, an anchor a jump to its page and top, and a page number a jump
// to that page's top. Other kinds, a missing report or an unknown anchor add no annotation.
void TPDFExport::AddHyperlinkAnnot(const TView& view)
{
    const QString& value = view.Hyperlink.Value;
    switch (view.Hyperlink.Kind) {
        case hkURL:
            AddUriAnnot(value);
            break;
        case hkAnchor:
            if (Report)
                if (const TAnchor* anchor = Report->PreparedPages.FindAnchor(value))
                    AddGoToAnnot(anchor->Page, anchor->Top);
            break;
        case hkPageNumber:
            // A value that is not a page number links nowhere rather than ending the export.
            if (const auto n = platform::tryStrToInt(value)) AddGoToAnnot(pageIndexOf(*n), 0);
            break;
        default:
            break;
    }
}

// "#intro" looks up the anchor intro, "@3" jumps to page index 2, and anything else is an address.
// A "@" followed by a non-integer adds nothing.
void TPDFExport::AddUrlAnnot(const QString& url)
{
    if (url.startsWith(QLatin1Char('#'))) {
        if (Report)
            if (const TAnchor* anchor = Report->PreparedPages.FindAnchor(url.mid(1)))
                AddGoToAnnot(anchor->Page, anchor->Top);
    } else if (url.startsWith(QLatin1Char('@'))) {
        if (const auto n = platform::tryStrToInt(url.mid(1))) AddGoToAnnot(pageIndexOf(*n), 0);
    } else {
        AddUriAnnot(url);
    }
}

// The reference goes into the page's annotation list now, and EmitLinkAnnotations writes the
// object later under the reserved number. FAnnotRect must already hold the link's rectangle. Uri
// serves the encrypted form and Hyperlink the plain one.
void TPDFExport::AddUriAnnot(const QString& target)
{
    auto annot = std::make_unique<TPDFAnnot>();
    annot->Number = ReserveObject();
    EmitLine(FPageAnnots, ObjectRefText(annot->Number));
    annot->Rect = FAnnotRect;
    annot->Uri = LinkTargetBytes(target, kUriUnsafe);
    annot->Hyperlink = '(' + EscapeLiteralBytes(annot->Uri) + ')';
    FAnnots.push_back(std::move(annot));
}

// Hyperlink stays as constructed, and an empty Hyperlink is what makes EmitLinkAnnotations write a
// /Dest instead of a URI action.
void TPDFExport::AddGoToAnnot(int pageIndex, double topPixels)
{
    auto annot = std::make_unique<TPDFAnnot>();
    annot->Number = ReserveObject();
    EmitLine(FPageAnnots, ObjectRefText(annot->Number));
    annot->Rect = FAnnotRect;
    annot->DestPage = pageIndex;
    const double y = std::nearbyint(PdfY(topPixels));  // halves to even
    // NaN or infinity becomes 0, and the clamp keeps the int conversion in range, so 3e9 is
    // written as 1e9.
    annot->DestY = std::isfinite(y) ? int(std::clamp(y, -1e9, 1e9)) : 0;
    FAnnots.push_back(std::move(annot));
}

// FPageList holds the selected 1-based page numbers, sorted ascending for binary_search, and an
// empty list selects all pages. With {1, 3, 5}, index 2 is selected and index 3 is not.
bool TPDFExport::IsPageSelected(int pageIndex) const
{
    return FPageList.empty() ||
           std::binary_search(FPageList.begin(), FPageList.end(), pageIndex + 1);
}

// Gives the position among the written pages, which indexes FPagesRef and FPages. With FPageList
// {2, 5, 7}, index 4 gives 1 and index 3 gives -1; without a list the position is the index
// itself. A position past the end of FPagesRef gives -1.
int TPDFExport::ExportedPagePosition(int pageIndex) const
{
    if (pageIndex < 0) return -1;
    int position = pageIndex;
    if (!FPageList.empty()) {
        const auto it = std::lower_bound(FPageList.begin(), FPageList.end(), pageIndex + 1);
        if (it == FPageList.end() || *it != pageIndex + 1) return -1;
        position = int(it - FPageList.begin());
    }
    return size_t(position) < FPagesRef.size() ? position : -1;
}

void TPDFExport::EmitLinkAnnotations()
{
    for (const auto& a : FAnnots) {
        // The offset is taken before anything is written, since the whole object goes out in one
        // write at the end.
        SetXRefOffset(a->Number, pdf->position());
        PdfBuffer out;
        EmitLine(out, ObjectHeaderText(a->Number));
        EmitLine(out, "<<");
        EmitLine(out, "/Type /Annot");
        EmitLine(out, "/Subtype /Link");
        EmitLine(out, "/Rect [" + a->Rect + ']');
        // Archival documents print every annotation.
        if (PdfA) EmitLine(out, "/F 4");
        if (!a->Hyperlink.isEmpty()) {
            EmitLine(out, "/BS << /W 0 >>");
            EmitLine(out, "/A <<");
            // Encrypted output uses the raw Uri bytes together with the object's number; the
            // escaped Hyperlink serves only unprotected files.
            if (FProtection)
                EmitBytesLine(out, "/URI (" + EncryptStringBytes(a->Uri, a->Number) + ')');
            else
                EmitLine(out, "/URI " + a->Hyperlink);
            EmitLine(out, "/Type /Action");
            EmitLine(out, "/S /URI");
            EmitLine(out, ">>");
        } else {
            // The third entry, the width, is 0, which keeps jump links invisible, as /BS with
            // width 0 does for URI links.
            EmitLine(out, "/Border [16 16 0]");
            // A target outside the written pages gets no destination.
            const int position = ExportedPagePosition(a->DestPage);
            if (position >= 0)
                EmitLine(out, "/Dest [" + IntText(FPagesRef[size_t(position)]) + " 0 R /XYZ null " +
                                  IntText(a->DestY) + " null]");
        }
        EmitLine(out, ">>");
        EmitLine(out, "endobj");
        pdf->write(out.bytes);
    }
}

// Items on unselected pages are skipped together with their whole subtree. Numbers are provisional
// and run in pre-order from running + 1. EmitOutlineItems reserves objects in the same pre-order
// and writes /Next and /First from these numbers before those objects exist, so the two orders
// must stay alike. Count holds the direct children and CountTree all descendants.
void TPDFExport::BuildOutlineTree(TPDFOutlineNode& parent, int& running)
{
    TPreviewOutline& outline = *FPreviewOutline;
    TPDFOutlineNode* previous = nullptr;
    const int count = outline.Count();
    for (int i = 0; i < count; ++i) {
        QString title;
        int page = 0;
        double top = 0;
        outline.GetItem(i, title, page, top);
        if (!IsPageSelected(page)) continue;
        auto owned = std::make_unique<TPDFOutlineNode>();
        TPDFOutlineNode* node = owned.get();
        node->Title = title;
        node->Dest = page;
        node->Top = top;
        node->Prev = previous;
        node->Number = ++running;
        node->Parent = &parent;
        if (previous)
            previous->Next = std::move(owned);
        else
            parent.First = std::move(owned);
        // LevelUp must follow before the next GetItem, which reads the current level.
        outline.LevelDown(i);
        int childRunning = running;
        BuildOutlineTree(*node, childRunning);
        outline.LevelUp();
        // A node numbered 10 with 3 descendants moves running to 13, so the next sibling takes 14.
        running += node->CountTree;
        parent.Count += 1;
        parent.CountTree += node->CountTree + 1;
        previous = node;
    }
    parent.Last = previous;
}

// Returns the root's object number, or 0 when there is no outline or no item lies on a selected
// page.
int TPDFExport::EmitOutline()
{
    if (!FPreviewOutline) return 0;
    FPreviewOutline->LevelRoot();
    TPDFOutlineNode root;
    // This holds only if the root's ReserveObject takes FXRef.size() + 1 and later calls count up
    // by one, so items start at FXRef.size() + 2.
    int running = int(FXRef.size()) + 1;
    BuildOutlineTree(root, running);
    FPreviewOutline->LevelRoot();
    if (root.CountTree == 0) return 0;
    root.Number = ReserveObject();
    PdfBuffer out;
    EmitLine(out, ObjectHeaderText(root.Number));
    EmitLine(out, "<<");
    EmitLine(out, "/Type /Outlines");
    EmitLine(out, "/Count " + IntText(root.Count));
    EmitLine(out, "/First " + ObjectRefText(root.First->Number));
    EmitLine(out, "/Last " + ObjectRefText(root.Last->Number));
    EmitLine(out, ">>");
    EmitLine(out, "endobj");
    pdf->write(out.bytes);
    EmitOutlineItems(*root.First);
    return root.Number;
}

// Next is pushed before First, so children come before later siblings, matching the numbering from
// BuildOutlineTree.
void TPDFExport::EmitOutlineItems(TPDFOutlineNode& first)
{
    // Depth-first pre-order without one nested call per sibling.
    std::vector<TPDFOutlineNode*> stack{&first};
    while (!stack.empty()) {
        TPDFOutlineNode* node = stack.back();
        stack.pop_back();
        node->Number = ReserveObject();
        PdfBuffer out;
        EmitLine(out, ObjectHeaderText(node->Number));
        EmitLine(out, "<<");
        EmitBytesLine(out, "/Title " + DocumentString(node->Title, node->Number));
        EmitLine(out, "/Parent " + ObjectRefText(node->Parent->Number));
        if (node->Prev) EmitLine(out, "/Prev " + ObjectRefText(node->Prev->Number));
        if (node->Next) EmitLine(out, "/Next " + ObjectRefText(node->Next->Number));
        if (node->First) {
            EmitLine(out, "/First " + ObjectRefText(node->First->Number));
            EmitLine(out, "/Last " + ObjectRefText(node->Last->Number));
            EmitLine(out, "/Count " + IntText(node->Count));
        }
        const int position = ExportedPagePosition(node->Dest);
        if (position >= 0) {
            // Top is in pixels, measured down from the page top: Height 842 and Top 100 give 767
            // points.
            const double y = std::nearbyint(FPages[size_t(position)].Height - node->Top * 0.75);
            const qint64 yi = std::isfinite(y) ? qint64(std::clamp(y, -1e9, 1e9)) : 0;
            EmitLine(out, "/Dest [" + IntText(FPagesRef[size_t(position)]) + " 0 R /XYZ 0 " +
                              IntText(yi) + " 0]");
        }
        EmitLine(out, ">>");
        EmitLine(out, "endobj");
        pdf->write(out.bytes);
        if (node->Next) stack.push_back(node->Next.get());
        if (node->First) stack.push_back(node->First.get());
    }
}

}  // namespace ledgrove
