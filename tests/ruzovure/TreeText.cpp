/*
 * Loops over siblings and recurses into first children: a node a with x=1, a child b and a sibling
 * c gives "a(x=1,)[b()] c()".
 */
#include "TreeText.h"

#include "AnsiText.h"

std::string TreeText(const CSerializationInfo& node) {
    std::string text;
    for (const CSerializationInfo* n = &node; n; n = n->NextSibling()) {
        if (n != &node)
            text += ' ';
        text += ToAnsi(n->GetName()) + "(";
        for (const auto& [name, value] : n->GetValues())
            text += ToAnsi(name) + "=" + ToAnsi(value) + ",";
        text += ")";
        if (n->FirstChild())
            text += "[" + TreeText(*n->FirstChild()) + "]";
    }
    return text;
}
