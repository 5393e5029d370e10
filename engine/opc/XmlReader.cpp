// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/XmlReader.h"

#include <expat.h>

#include <memory>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

std::string_view localOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct Context {
    XML_Parser parser;
    const std::function<void(const XmlStart&)>* onStart;
    std::vector<std::pair<std::string, std::string>> attributes;
    int depth = 0;
    bool doctype = false;
    std::exception_ptr error;
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* ctx = static_cast<Context*>(data);
    ++ctx->depth;
    if (ctx->error) {
        return;
    }
    ctx->attributes.clear();
    for (int i = 0; atts[i]; i += 2) {
        ctx->attributes.emplace_back(atts[i], atts[i + 1]);
    }
    try {
        (*ctx->onStart)(XmlStart{localOf(name), &ctx->attributes, ctx->depth});
    } catch (...) {
        ctx->error = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL endElement(void* data, const XML_Char*) {
    --static_cast<Context*>(data)->depth;
}

void XMLCALL startDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* ctx = static_cast<Context*>(data);
    ctx->doctype = true;
    XML_StopParser(ctx->parser, XML_FALSE);
}

void XMLCALL entityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                        const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* ctx = static_cast<Context*>(data);
    ctx->doctype = true;
    XML_StopParser(ctx->parser, XML_FALSE);
}

}  // namespace

std::string XmlStart::attribute(std::string_view localName) const {
    for (const auto& [name, value] : *attributes) {
        if (localOf(name) == localName && !name.starts_with("xmlns")) {
            return value;
        }
    }
    return {};
}

bool XmlStart::has(std::string_view localName) const {
    for (const auto& [name, value] : *attributes) {
        if (localOf(name) == localName && !name.starts_with("xmlns")) {
            return true;
        }
    }
    return false;
}

void readXml(std::string_view text, const std::string& partName,
             const std::function<void(const XmlStart&)>& onStart) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                        XML_ParserFree);
    if (!parser) {
        throw EngineError(ErrorKind::LimitExceeded, "out of memory reading \"" + partName + "\"");
    }
    Context ctx{parser.get(), &onStart, {}, 0, false, nullptr};
    XML_SetUserData(parser.get(), &ctx);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler(parser.get(), startDoctype);
    XML_SetEntityDeclHandler(parser.get(), entityDecl);
    const auto status =
        XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (ctx.error) {
        std::rethrow_exception(ctx.error);
    }
    if (ctx.doctype) {
        throw EngineError(
            ErrorKind::DamagedPart,
            "the part \"" + partName + "\" has a document type declaration (refused)");
    }
    if (status != XML_STATUS_OK) {
        throw EngineError(ErrorKind::DamagedPart,
                          "the part \"" + partName + "\" is not well-formed XML (" +
                              XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                              std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")");
    }
}

}  // namespace engine::opc
