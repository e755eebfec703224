/// @file
/// Loading the module from a host: opens libkelrenderogl2.so.N (KELRENDEROGL2_MODULE_FILE, the
/// file of the runtime package), resolves its four exports, checks its version against the one
/// this SDK carries, and makes renderers with their faces queried. Header-only; link the
/// platform layer (libkelwin.so) and libdl.
///
///     KelModuleLoader module;                 // or KelModuleLoader module("/opt/kel/lib/libkelrenderogl2.so.10")
///     if (!module.loaded()) { fprintf(stderr, "%s\n", module.error().c_str()); return 1; }
///     KelRendererObject renderer = module.createRenderer();
///     if (!renderer) { fprintf(stderr, "%s\n", module.error().c_str()); return 1; }
///     renderer.renderer->initialize(window); ...
///
/// Every renderer must be gone before its loader: the loader calls KELPreUnload and closes the
/// module when it goes.
#pragma once

#include "IRenderer.h"
#include "IRenderer3D.h"
#include "KelModule.h"
#include "KelVersion.h"

#include <dlfcn.h>

#include <string>
#include <utility>

/// A renderer made by the module: its identity (the reference ControlFactoryX handed out) and its
/// faces, each holding one reference of its own, all released when the object goes.
class KelRendererObject {
public:
    /// No renderer.
    KelRendererObject() = default;
    /// Takes over the identity's reference and queries the four faces.
    /// @param identity what ControlFactoryX made, or null
    explicit KelRendererObject(IUnknown* identity) : identity(identity)
    {
        if (identity == nullptr)
            return;
        renderer = query<IRenderer3>(IID_IRenderer3);
        renderer3D = query<IRenderer3D2>(IID_IRenderer3D2);
        features = query<IRenderFeatures>(IID_IRenderFeatures);
        errors = query<IHardwareRendererErrorCodes>(IID_IHardwareRendererErrorCodes);
    }
    /// Releases the faces and the identity.
    ~KelRendererObject() { reset(); }
    /// Takes over the other's references, leaving it empty.
    /// @param other the renderer moved from
    KelRendererObject(KelRendererObject&& other) noexcept { *this = std::move(other); }
    /// Releases what this object holds and takes over the other's references.
    /// @param other the renderer moved from
    /// @return this object.
    KelRendererObject& operator=(KelRendererObject&& other) noexcept
    {
        if (this != &other) {
            reset();
            std::swap(identity, other.identity);
            std::swap(renderer, other.renderer);
            std::swap(renderer3D, other.renderer3D);
            std::swap(features, other.features);
            std::swap(errors, other.errors);
        }
        return *this;
    }
    KelRendererObject(const KelRendererObject&) = delete;
    KelRendererObject& operator=(const KelRendererObject&) = delete;

    /// @return true when the renderer exists and answered for all of its faces.
    explicit operator bool() const
    {
        return identity != nullptr && renderer != nullptr && renderer3D != nullptr && features != nullptr &&
               errors != nullptr;
    }

    /// Releases the faces and hands the identity's reference to the caller.
    /// @return the identity, or null.
    IUnknown* release()
    {
        releaseFaces();
        IUnknown* held = identity;
        identity = nullptr;
        return held;
    }
    /// Releases the faces and the identity; the object is empty afterwards.
    void reset()
    {
        releaseFaces();
        if (identity != nullptr)
            identity->Release();
        identity = nullptr;
    }

    IUnknown* identity = nullptr;                 ///< the renderer's identity (its host-control face)
    IRenderer3* renderer = nullptr;               ///< the 2D face
    IRenderer3D2* renderer3D = nullptr;           ///< the 3D face
    IRenderFeatures* features = nullptr;          ///< the feature switches
    IHardwareRendererErrorCodes* errors = nullptr; ///< why frames are refused

private:
    template <typename T>
    T* query(const IID& iid)
    {
        void* face = nullptr;
        if (identity->QueryInterface(iid, &face) != S_OK)
            return nullptr;
        return static_cast<T*>(face);
    }
    void releaseFaces()
    {
        IUnknown* faces[] = {errors, features, renderer3D, renderer};
        for (IUnknown* face : faces) {
            if (face != nullptr)
                face->Release();
        }
        errors = nullptr;
        features = nullptr;
        renderer3D = nullptr;
        renderer = nullptr;
    }
};

/// The loaded module: its four exports, its version, and the renderers it makes.
class KelModuleLoader {
public:
    /// Opens the module and resolves its exports; loaded() and error() say how it went.
    /// @param nameOrPath the module file's name, found the way the dynamic loader finds
    /// libraries (the host's run path first), or a path when it holds a '/'; by default
    /// KELRENDEROGL2_MODULE_FILE, which the runtime package alone provides
    /// @param minMajor,minMinor the oldest module version the host accepts: by default the
    /// version of this SDK
    explicit KelModuleLoader(const std::string& nameOrPath = KELRENDEROGL2_MODULE_FILE,
                             int minMajor = KELRENDEROGL2_VERSION_MAJOR, int minMinor = KELRENDEROGL2_VERSION_MINOR)
    {
        m_module = dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_module == nullptr) {
            const char* why = dlerror();
            m_error = "cannot open the module " + nameOrPath + ": " + (why != nullptr ? why : "unknown error");
            return;
        }
        controlFactoryX = resolve<PFN_ControlFactoryX>(nameOrPath, "ControlFactoryX");
        controlSetEnvironment = resolve<PFN_ControlSetEnvironment>(nameOrPath, "ControlSetEnvironment");
        version = resolve<PFN_Version>(nameOrPath, "Version");
        preUnload = resolve<PFN_KELPreUnload>(nameOrPath, "KELPreUnload");
        if (!m_error.empty()) {
            closeWithoutPreUnload();
            return;
        }
        version(0, &m_major, &m_minor);
        if (m_major < minMajor || (m_major == minMajor && m_minor < minMinor)) {
            m_error = nameOrPath + " is version " + std::to_string(m_major) + "." + std::to_string(m_minor) +
                      "; this host needs " + std::to_string(minMajor) + "." + std::to_string(minMinor) +
                      " or later";
            close();
        }
    }
    /// close().
    ~KelModuleLoader() { close(); }
    KelModuleLoader(const KelModuleLoader&) = delete;
    KelModuleLoader& operator=(const KelModuleLoader&) = delete;

    /// @return whether the module is open with its four exports.
    bool loaded() const { return m_module != nullptr; }
    /// @return why the module is not loaded, or why the last renderer could not be made; empty
    /// otherwise.
    const std::string& error() const { return m_error; }
    /// @return the major version the module reported.
    int versionMajor() const { return m_major; }
    /// @return the minor version the module reported.
    int versionMinor() const { return m_minor; }

    /// A new renderer with its faces.
    /// @return the renderer; empty (false) when the module made none, with error() saying why.
    KelRendererObject createRenderer()
    {
        IUnknown* identity = nullptr;
        if (!loaded())
            return KelRendererObject(); // error() still says why the module did not load
        if (controlFactoryX == nullptr || controlFactoryX(KEL_CLASS_RENDERER, &identity, 0) != 1 ||
            identity == nullptr) {
            m_error = "the module created no renderer";
            return KelRendererObject();
        }
        KelRendererObject object(identity);
        if (!object)
            m_error = "the renderer lacks one of its interfaces";
        return object;
    }

    /// KELPreUnload, then the module is closed. Also done when the loader goes.
    void close()
    {
        if (m_module != nullptr && preUnload != nullptr)
            preUnload();
        closeWithoutPreUnload();
    }
    /// Closes the module without KELPreUnload, as a host that skips it does: the module's own
    /// unload clean-up then drops what it still holds.
    void closeWithoutPreUnload()
    {
        if (m_module != nullptr)
            dlclose(m_module);
        m_module = nullptr;
        controlFactoryX = nullptr;
        controlSetEnvironment = nullptr;
        version = nullptr;
        preUnload = nullptr;
    }

    /// @name The four exports, null until the module is loaded
    ///@{
    PFN_ControlFactoryX controlFactoryX = nullptr;             ///< ControlFactoryX
    PFN_ControlSetEnvironment controlSetEnvironment = nullptr; ///< ControlSetEnvironment
    PFN_Version version = nullptr;                             ///< Version
    PFN_KELPreUnload preUnload = nullptr;                      ///< KELPreUnload
    ///@}

private:
    template <typename F>
    F resolve(const std::string& nameOrPath, const char* name)
    {
        void* symbol = dlsym(m_module, name);
        if (symbol == nullptr && m_error.empty())
            m_error = nameOrPath + " is not the renderer module: it lacks the export " + name;
        return reinterpret_cast<F>(symbol);
    }

    void* m_module = nullptr;
    std::string m_error;
    int m_major = 0, m_minor = 0;
};
