// A real OpenID provider on 127.0.0.1 for the login tests. Usage: node provider.mjs <port> [access-token-seconds]
// Prints "ready <issuer>" once it listens. The development login and consent forms stand in for the
// provider's pages: any login name with any password is accepted.
import Provider from 'oidc-provider';

const port = Number(process.argv[2]);
const accessTokenSeconds = Number(process.argv[3] || 3600);
const issuer = `http://127.0.0.1:${port}`;

const provider = new Provider(issuer, {
  clients: [
    {
      client_id: 'qzr-viewer',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      redirect_uris: ['com.qzr.viewer://auth'],
      post_logout_redirect_uris: ['com.qzr.viewer://auth'],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
    },
    {
      // The package host checks bearer tokens through introspection under this client.
      client_id: 'package-host',
      client_secret: 'package-host-secret',
      grant_types: [],
      response_types: [],
      redirect_uris: [],
    },
  ],
  pkce: { required: () => true, methods: ['S256'] },
  features: {
    devInteractions: { enabled: true },
    introspection: { enabled: true },
    revocation: { enabled: true },
    rpInitiatedLogout: { enabled: true },
  },
  issueRefreshToken: async () => true,
  ttl: {
    AccessToken: accessTokenSeconds,
    IdToken: 3600,
    RefreshToken: 86400,
    Grant: 86400,
    Session: 86400,
    Interaction: 3600,
    AuthorizationCode: 60,
  },
  claims: { openid: ['sub'], profile: ['name', 'preferred_username'] },
  findAccount: async (ctx, id) => ({
    accountId: id,
    claims: async () => ({ sub: id, name: `Operator ${id}`, preferred_username: id }),
  }),
  cookies: { keys: ['loopback-test-only'] },
});
provider.proxy = false;

provider.listen(port, '127.0.0.1', () => {
  console.log(`ready ${issuer}`);
});
