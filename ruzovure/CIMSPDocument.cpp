#include "CIMSPDocument.h"

void CIMSPDocument::Serialize(CSerializationInfo& info) const {
    info.SetName(_rootName);
    WriteFields(info.GetChild());
}

void CIMSPDocument::Deserialize(const CSerializationInfo& info) {
    if (info.GetName() != _rootName)
        return;
    // A node without a child holds no field: every field reads as absent.
    const CSerializationInfo noFields;
    const CSerializationInfo* fields = info.FirstChild();
    ReadFields(fields ? *fields : noFields);
}
