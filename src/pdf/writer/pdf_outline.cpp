/*
 * Frees an outline tree without recursion: each node's sibling and child move onto an explicit
 * stack, so every node is destroyed with empty owning pointers.
 */
#include "pdf/writer/pdf_outline.h"

#include <vector>

namespace ledgrove {

TPDFOutlineNode::~TPDFOutlineNode()
{
    std::vector<std::unique_ptr<TPDFOutlineNode>> pending;
    if (Next) pending.push_back(std::move(Next));
    if (First) pending.push_back(std::move(First));
    while (!pending.empty()) {
        std::unique_ptr<TPDFOutlineNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->Next) pending.push_back(std::move(node->Next));
        if (node->First) pending.push_back(std::move(node->First));
    }
}

}  // namespace ledgrove
