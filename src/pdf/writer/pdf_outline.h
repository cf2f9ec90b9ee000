#pragma once

#include <QString>
#include <memory>

namespace ledgrove {

// One outline item; the root stands for the outline dictionary. A node owns
// its next sibling and its first child; freeing walks the tree iteratively,
// so long sibling chains cannot exhaust the stack.
struct TPDFOutlineNode {
    TPDFOutlineNode() = default;
    ~TPDFOutlineNode();
    TPDFOutlineNode(const TPDFOutlineNode&) = delete;
    TPDFOutlineNode& operator=(const TPDFOutlineNode&) = delete;

    int Number = 0;
    int Dest = -1;
    double Top = 0;  // pixels from the page top
    int CountTree = 0;
    int Count = 0;
    QString Title;
    std::unique_ptr<TPDFOutlineNode> First;  // owned
    TPDFOutlineNode* Last = nullptr;
    std::unique_ptr<TPDFOutlineNode> Next;  // owned
    TPDFOutlineNode* Prev = nullptr;
    TPDFOutlineNode* Parent = nullptr;
};

}  // namespace ledgrove
