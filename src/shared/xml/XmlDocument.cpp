#include "shared/xml/XmlDocument.h"

#include <sstream>

#include <pugixml.hpp>

namespace qzr::shared {

namespace {

pugi::xml_node Node(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

pugi::xml_attribute Attribute(pugi::xml_attribute_struct* attribute) {
    return pugi::xml_attribute(attribute);
}

XmlParseResult Result(const pugi::xml_parse_result& result) {
    return XmlParseResult{static_cast<bool>(result), result.description(), result.offset};
}

}  // namespace

const char* XmlAttribute::name() const {
    return Attribute(_attribute).name();
}

const char* XmlAttribute::value() const {
    return Attribute(_attribute).value();
}

XmlAttribute XmlAttribute::next_attribute() const {
    return XmlAttribute(Attribute(_attribute).next_attribute().internal_object());
}

bool XmlAttribute::set_value(const char* value) {
    return Attribute(_attribute).set_value(value);
}

XmlNodeType XmlNode::type() const {
    switch (Node(_node).type()) {
        case pugi::node_document:
            return XmlNodeType::Document;
        case pugi::node_element:
            return XmlNodeType::Element;
        case pugi::node_pcdata:
            return XmlNodeType::PCData;
        case pugi::node_cdata:
            return XmlNodeType::CData;
        case pugi::node_comment:
            return XmlNodeType::Comment;
        case pugi::node_pi:
            return XmlNodeType::ProcessingInstruction;
        case pugi::node_declaration:
            return XmlNodeType::Declaration;
        case pugi::node_doctype:
            return XmlNodeType::Doctype;
        case pugi::node_null:
            break;
    }
    return XmlNodeType::Null;
}

const char* XmlNode::name() const {
    return Node(_node).name();
}

const char* XmlNode::value() const {
    return Node(_node).value();
}

XmlNode XmlNode::parent() const {
    return XmlNode(Node(_node).parent().internal_object());
}

XmlNode XmlNode::first_child() const {
    return XmlNode(Node(_node).first_child().internal_object());
}

XmlNode XmlNode::next_sibling() const {
    return XmlNode(Node(_node).next_sibling().internal_object());
}

XmlAttribute XmlNode::attribute(const char* name) const {
    return XmlAttribute(Node(_node).attribute(name).internal_object());
}

XmlAttribute XmlNode::first_attribute() const {
    return XmlAttribute(Node(_node).first_attribute().internal_object());
}

void XmlNode::visit_attributes(AttributeVisitor each, void* context) const {
    for (pugi::xml_attribute attribute = Node(_node).first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        each(context, attribute.name(), attribute.value());
    }
}

XmlNode XmlNode::append_child(const char* name) {
    return XmlNode(Node(_node).append_child(name).internal_object());
}

bool XmlNode::set_text(const char* text) {
    return Node(_node).text().set(text);
}

XmlAttribute XmlNode::append_attribute(const char* name) {
    return XmlAttribute(Node(_node).append_attribute(name).internal_object());
}

bool XmlNode::remove_child(const XmlNode& child) {
    return Node(_node).remove_child(Node(child._node));
}

XmlDocument::XmlDocument() : _document(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlParseResult XmlDocument::load_buffer(std::span<const std::uint8_t> bytes) {
    // parse_default leaves out parse_doctype: a DTD is skipped, never read.
    return Result(
        _document->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto));
}

XmlParseResult XmlDocument::load_string(std::string_view text) {
    return Result(_document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

XmlNode XmlDocument::document_element() const {
    return XmlNode(_document->document_element().internal_object());
}

std::string XmlDocument::ToString() const {
    std::ostringstream out;
    _document->save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

}  // namespace qzr::shared
