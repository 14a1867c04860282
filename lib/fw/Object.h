// The root of the framework's object classes: run-time class information
// and dynamic creation by class name.
#pragma once

class CArchive;
class CObject;

// Filled as an aggregate by classCObject and VHX_IMPLEMENT_RUNTIMECLASS, so the order of the
// fields must match their initialisers.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned m_wSchema;              // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)(); // null for classes that cannot be created by name
    // Null in classCObject, which ends the walk in IsDerivedFrom.
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBase) const;

    // The registered class of that exact name (case-sensitive), or null.
    static const CRuntimeClass* FromName(const char* name);
    // Registers a class for FromName; done by IMPLEMENT_DYNCREATE / IMPLEMENT_SERIAL.
    static void Register(const CRuntimeClass* pClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    // Virtual so that IsKindOf and IsSerializable, called through any base pointer, see the
    // object's own class. A class that does not use the macros reports its nearest base that does.
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // The empty serialisation hook; serialisable classes override it.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    // Construction and copying are protected, so a derived object cannot be sliced into a plain
    // CObject by outside code.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// RUNTIME_CLASS(CItem) becomes (&CItem::classCItem). The name is pasted into an identifier, so it
// must be given without a namespace prefix.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the class in its public section: members declared after the macro are public until the
// next access specifier.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

// CreateObject is a member, so it can call a constructor that is protected or private.
#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// Takes only the address of the base's record, so it does not matter which of the two files is
// initialised first.
#define VHX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)                    \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, static_cast<int>(sizeof(class class_name)), schema, pfnNew,                   \
        RUNTIME_CLASS(base_class_name)};                                                           \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// Passes no creator and registers nothing: CreateObject gives null and FromName does not find the
// class, but IsKindOf works.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    VHX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The comma expression calls Register and yields true, so initialising the constant registers the
// class at start-up. The class needs a default constructor.
#define VHX_IMPLEMENT_CREATE(class_name)                                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    namespace {                                                                                    \
    const bool s_registered##class_name =                                                          \
        (CRuntimeClass::Register(RUNTIME_CLASS(class_name)), true);                                \
    }

// Creatable by name, but the schema 0xFFFF makes IsSerializable false.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    VHX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)      \
    VHX_IMPLEMENT_CREATE(class_name)

// The schema must be other than 0xFFFF, or IsSerializable would answer false for the class.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                      \
    VHX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject)      \
    VHX_IMPLEMENT_CREATE(class_name)

// The object as a pointer to class_name when it is one (IsKindOf), else null.
template <class T> T* VhxDynamicDowncast(const CRuntimeClass* pClass, CObject* pObject) {
    // The static_cast relies on the IsKindOf check, so pClass must be the record of T itself;
    // DYNAMIC_DOWNCAST ensures this by making both from one name.
    return pObject != nullptr && pObject->IsKindOf(pClass) ? static_cast<T*>(pObject) : nullptr;
}
template <class T>
const T* VhxDynamicDowncast(const CRuntimeClass* pClass, const CObject* pObject) {
    return pObject != nullptr && pObject->IsKindOf(pClass) ? static_cast<const T*>(pObject)
                                                           : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object)                                                       \
    VhxDynamicDowncast<class_name>(RUNTIME_CLASS(class_name), object)
