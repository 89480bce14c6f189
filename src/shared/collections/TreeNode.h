/*
 * Builds trees whose nodes own their children through shared pointers and point back to the parent
 * without owning it. Traverse and PrintPretty both walk by recursion, a node before its children
 * and the children in the order they were added. PrintPretty gets the text of each value from
 * TreeValueText, which picks its rule from the value's type at compile time.
 */
#pragma once

// A small generic tree (the custom attribute source definitions), with a text picture of itself for
// the log.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/text/Format.h"

namespace qzr::shared {

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

// The value's text, or none for an absent value.
template <typename T>
std::optional<std::string> TreeValueText(const T& value) {
    // An optional is unwrapped first and its content read by the same rules, so an optional
    // pointer gives none when either level is absent.
    if constexpr (IsOptional<T>::value) {
        if (!value) {
            return std::nullopt;
        }
        return TreeValueText(*value);
    } else if constexpr (std::is_pointer_v<T> || requires {
                             value.get();
                             value == nullptr;
                         }) {
        // Smart pointers come here too, recognised by get() and a comparison with nullptr.
        if (value == nullptr) {
            return std::nullopt;
        }
        return TreeValueText(*value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return core::FormatValue(value, {});
    } else {
        // A type that fits none of the cases above must offer ToString(), or the template does not
        // compile for it.
        return value.ToString();
    }
}
}  // namespace detail

template <typename T>
class TreeNode {
public:
    explicit TreeNode(T value) : _value(std::move(value)) {}
    // Children hold their parent's address; a copied node would share children that still point to
    // the original.
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    const T& Value() const { return _value; }
    const std::vector<std::shared_ptr<TreeNode>>& Children() const { return _children; }
    // The node this one was added to, or none.
    TreeNode* Parent() const { return _parent; }

    void AddChild(std::shared_ptr<TreeNode> node) {
        // Must come before the move below, which leaves `node` empty. The node must not be null.
        node->_parent = this;
        _children.push_back(std::move(node));
    }

    // This node's value, then each child's subtree in order.
    void Traverse(const std::function<void(const T&)>& action) const {
        action(_value);
        for (const auto& child : _children) {
            child->Traverse(action);
        }
    }

    // `indent` is taken by value, so each level lengthens its own copy, while `builder` is one
    // text that the whole recursion appends to.
    void PrintPretty(std::string indent, bool last, std::string& builder) const {
        builder += indent;
        if (last) {
            builder += "\\-";
            // Nothing follows a last child, so blanks go below it; any other child gets a bar that
            // leads down to its next sibling.
            indent += "  ";
        } else {
            builder += "|-";
            indent += "| ";
        }
        builder += "[";
        builder += detail::TreeValueText(_value).value_or("no value");
        builder += "]\n";
        for (std::size_t i = 0; i < _children.size(); ++i) {
            _children[i]->PrintPretty(indent, i + 1 == _children.size(), builder);
        }
    }

private:
    T _value;
    std::vector<std::shared_ptr<TreeNode>> _children;
    TreeNode* _parent = nullptr;
};

}  // namespace qzr::shared
